// The model tools of the SolidWorks link in the form the builders name them: thin forms over the
// tools where a builder's call takes its arguments or its answer another way.
#pragma once

#include <cstdint>

#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "solidworks/swAttributes.h"
#include "solidworks/swGeometry.h"

// matrixToSwTransformVariant answering the VARIANT (an array of the 16 doubles of
// matrixToSwTransformOrder).
inline _variant_t matrixToSwTransformVariant(const matrixC4x4<double>& matrix) {
  _variant_t out;
  matrixToSwTransformVariant(static_cast<VARIANT&>(out), matrix);
  return out;
}

// swTransformToMatrix answering the matrix; the VARIANT is taken over and cleared, and a value
// swTransformToMatrix refuses raises as it does.
inline matrixC4x4<double> swTransformToMatrix(VARIANT transform) {
  matrixC4x4<double> matrix = matrixC4x4<double>::identity();
  swTransformToMatrix(matrix, transform);
  return matrix;
}

// writeMetaAttributes with a document's creation options: their own attribute map.
inline int32_t writeMetaAttributes(ISwModelDoc* document, const mDocumentCreationOptionsC& options) {
  return writeMetaAttributes(document, options.getAttrMap());
}
