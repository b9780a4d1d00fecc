// Sketched extrusions and revolutions, and their forms that lower the part's accuracy and try
// again. Source tkProtrusion.
#pragma once

#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// positive true adds material, false removes it; the expressions write no relation. 0 with
// *feature filled, else a status.
ProError CreateExtrudeFeature(ProSelection context, ProMdl model, bool positive, double length, int32_t side,
                              const mzComStringC& lengthExpression, const ProFeature* sketchAsFeature,
                              ProFeature* feature);
// externalAxisAsFeature null: the sketch carries its own axis.
ProError CreateRevolveFeature(ProSelection context, ProMdl model, bool positiv, double angle, int32_t side,
                              const mzComStringC& angleExpr, const ProFeature* sketchAsFeature,
                              const ProFeature* externalAxisAsFeature, ProFeature* feature);
// Retries while the lowered accuracy is not below maxAccuracy (minAccuracy is not used); 0 when
// a valid feature was made, else -1.
ProError CreateExtrudeFeatureTolerance(ProSelection context, ProMdl model, bool positiv, double len,
                                       int32_t side, const mzComStringC& lenExpr, double minAccuracy,
                                       double maxAccuracy, const ProFeature* sketch, ProFeature* feature);
ProError CreateRevolveFeatureTolerance(ProSelection context, ProMdl model, bool positiv, double angle,
                                       int32_t side, const mzComStringC& angleExpr, double minAccuracy,
                                       double maxAccuracy, const ProFeature* sketch, const ProFeature* axis,
                                       ProFeature* feature);
