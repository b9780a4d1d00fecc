// What the Allplan plug-in asks of the running catalog host ("zkttools.application"): the
// classification of its active document and 2D views of it, and the output alignment that a
// classification gives. A host that is not running or has no active document skips the step; a
// step the host was asked for and failed (its export, or the file it wrote) ends the conversion.
#pragma once

#include <QString>
#include <QTextStream>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/mesh/mMeshDocument.h"

// The classification text of the host's active document, exported as a 3D tree to "tmp.ps3" in
// the temporary folder (deleted after reading); "" without a running host or active document.
// When the export fails or its file cannot be read: "", and error says why.
mzComStringC readHostClassificationInfo(QString& error);
// The host's 2D view of that name written as one drawing slide, when the host delivers it: first
// through the document's 2D view, else through its preview list. The view's file "tmp.ps2" stays
// in the temporary folder. Answers false when the stream failed while writing, or (error says
// why) when the host exported the view to a file that cannot be read.
[[nodiscard]] bool exportHostDrawingView(const mzComStringC& viewName, const mzComStringC& info,
                                         QTextStream& stream, QString& error);
// The rotation of the classification "zkt" (class "ZKT_CADIFACE_OUTPUTALIGNMENT") when its CAD
// identifier is "NEM3D"; the identity otherwise.
matrixC4x4<double> getOutputAlignment(const mMeshDocC& document);
// The rotation by the three angles in degrees about X, Y and Z.
matrixC4x4<double> buildRotationMatrix(double rx, double ry, double rz);
