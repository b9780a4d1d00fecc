// Coordinate-system features and their readers (source tkCsys). Placement matrices are rows x, y,
// z axis and origin (a point p maps to p · M).
#pragma once

#include "QuilMetaApi/math/matrixC4x4.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// A coordinate-system feature at the matrix relative to the root selection (null: the model's
// default reference, an assembly's skeleton searched first), named by the name (null: the default
// name; cut to 31 characters), created in the external context when one is given, else in the
// model. 0; -2 without model or out feature; else the failing call's status.
ProError CreateCoordSystemFeature(ProSelection externalContext, ProMdl model, ProSelection rootSelection,
                                  const ProMatrix mat, const char* name, ProFeature* feature);
// The same without a name.
ProError CreateCoordSystemFeature(ProSelection externalContext, ProMdl model, ProSelection rootSelection,
                                  const ProMatrix mat, ProFeature* feature);
// The same with the neutral library's matrix.
ProError CreateCoordSystemFeature(ProSelection externalContext, ProMdl model, ProSelection rootSelection,
                                  const matrixC4x4<double>& mat, const char* name, ProFeature* feature);
ProError CreateCoordSystemFeature(ProSelection externalContext, ProMdl model, ProSelection rootSelection,
                                  const matrixC4x4<double>& mat, ProFeature* feature);
// A coordinate system on the planar face of the selection at the origin (in the face's model),
// dimensioned from the face's two longest non-parallel straight edges (ordered by axisFlip): edge 1
// gives axis (axisNr + 1) mod 3, edge 2 axis (axisNr + 2) mod 3, so axis axisNr (0 X, 1 Y, 2 Z)
// stands on the face. The sides are found by trial; trials that miss the origin are deleted. 0; -2
// for an axisNr outside 0 to 2; the status of a failing tree build or creation; else -1.
ProError CreateCoordinateSystemOnPlane(ProMdl root, ProSelection baseAsSelection, int32_t axisNr,
                                       bool axisFlip, const ProPoint3d origin, ProFeature* pOutFeature);
// The coordinate system of the feature: 0, -23 when it has none, else the failing call's status.
ProError GetCoordSystemFromFeature(const ProFeature* feature, ProCsys* outCsys);
inline ProError GetCsysHandleFromFeature(const ProFeature* feature, ProCsys* outCsys) {
  return GetCoordSystemFromFeature(feature, outCsys);
}
// The coordinate-system geometry item of the feature: 0, or -23 (the item's id -1) when it has none.
ProError GetCsysFromFeature(const ProFeature* feature, ProGeomitem* outItem);
// The origin of the feature's coordinate system: 0, or -1 (a failing release of the data after the
// origin was written also answers -1).
ProError GetCsysFeatureOrigin(const ProFeature* csysAsFeature, ProPoint3d outOrigin);
// The placement of the feature's coordinate system, row 2 computed as X × Y (so right-handed): 0,
// or -1 with the matrix not written.
ProError GetCsysFeatureMatrix(ProFeature sourceCsysAsFeature, ProMatrix pOutMatrix);
