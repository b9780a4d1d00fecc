/*
 * Scaling and transforming pass from the list through its children to the documents they hold; the
 * list answers 1 even when a child answers 0.
 */
#include "QuilMetaApi/m3d/m3dToolDocument.h"

int32_t m3dToolDocumentC::scale(double factor) const { return getDocument().scale(factor); }

int32_t m3dToolDocumentC::transform(const matrixC4x4<double>& matrix) const {
  return getDocument().transform(matrix);
}

int32_t m3dToolDocumentsC::scale(double factor) const {
  scaleChildren(factor, m3dToolDocumentC::getClassKey());
  return 1;
}

int32_t m3dToolDocumentsC::transform(const matrixC4x4<double>& matrix) const {
  transformChildren(matrix, m3dToolDocumentC::getClassKey());
  return 1;
}
