// Coordinate-system features and their readers. Source tkCsys.
#pragma once

#include "QuilMetaApi/math/matrixC4x4.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// A coordinate-system feature at the matrix (rows x, y, z axis and origin), relative to the root
// selection (null: the model's first coordinate system), named by the name when it is not empty;
// context null: in the model itself. 0, -2 without model or out feature, else a status.
ProError CreateCoordSystemFeature(ProSelection context, ProMdl model, ProSelection rootSelection,
                                  const matrixC4x4<double>& transformation, const mzComStringC& name,
                                  ProFeature* outFeature);
// The coordinate-system geometry item of the feature: 0, or -23 when it has none.
ProError GetCsysFromFeature(const ProFeature* feature, ProGeomitem* outItem);
// The coordinate system of the feature: 0, or -23 when it has none.
ProError GetCoordSystemFromFeature(const ProFeature* feature, ProCsys* outCsys);
inline ProError GetCsysHandleFromFeature(const ProFeature* feature, ProCsys* outCsys) {
  return GetCoordSystemFromFeature(feature, outCsys);
}
