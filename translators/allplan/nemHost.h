// What the Allplan plug-in asks of the running catalog host ("zkttools.application"): the
// classification of its active document and 2D views of it, and the output alignment that a
// classification gives. Host failures are never errors: the step is skipped.
#pragma once

#include <QTextStream>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/mesh/mMeshDocument.h"

// The classification text of the host's active document, exported as a 3D tree to "tmp.ps3" in
// the temporary folder (deleted after reading); "" on any failure.
mzComStringC readHostClassificationInfo();
// The host's 2D view of that name written as one drawing slide, when the host delivers it: first
// through the document's 2D view, else through its preview list. The view's file "tmp.ps2" stays
// in the temporary folder. Answers false when the stream failed while writing.
[[nodiscard]] bool exportHostDrawingView(const mzComStringC& viewName, const mzComStringC& info,
                                         QTextStream& stream);
// The rotation of the classification "zkt" (class "ZKT_CADIFACE_OUTPUTALIGNMENT") when its CAD
// identifier is "NEM3D"; the identity otherwise.
matrixC4x4<double> getOutputAlignment(const mMeshDocC& document);
// The rotation by the three angles in degrees about X, Y and Z.
matrixC4x4<double> buildRotationMatrix(double rx, double ry, double rz);
