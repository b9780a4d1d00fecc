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
// Retries with a finer model accuracy (its value times 0.999, 0.999 × 0.99, ...) while the value
// is not below maxAccuracy; 0 when a valid feature was made, else -1. The names are inverted:
// the builders pass the creation option AccuracyUpperBound (0.01) as minAccuracy, which is not
// used, and AccuracyLowerBound (1e-6) as maxAccuracy, the bound. The loop also ends once the value
// is no longer above 0, and after 1,000 tightenings.
ProError CreateExtrudeFeatureTolerance(ProSelection context, ProMdl model, bool positiv, double len,
                                       int32_t side, const mzComStringC& lenExpr, double minAccuracy,
                                       double maxAccuracy, const ProFeature* sketch, ProFeature* feature);
ProError CreateRevolveFeatureTolerance(ProSelection context, ProMdl model, bool positiv, double angle,
                                       int32_t side, const mzComStringC& angleExpr, double minAccuracy,
                                       double maxAccuracy, const ProFeature* sketch, const ProFeature* axis,
                                       ProFeature* feature);

// The toolkit layer's own operations behind those declarations: the plain seam (tkseam) answers
// the declarations above with them, the scripted seam does so for an operation a test passes
// through (tkseamScript::passThrough). The tolerance forms wrap these.
namespace tkprotrusion {

ProError CreateExtrudeFeature(ProSelection context, ProMdl model, bool positive, double length, int32_t side,
                              const mzComStringC& lengthExpression, const ProFeature* sketchAsFeature,
                              ProFeature* feature);
ProError CreateRevolveFeature(ProSelection context, ProMdl model, bool positiv, double angle, int32_t side,
                              const mzComStringC& angleExpr, const ProFeature* sketchAsFeature,
                              const ProFeature* externalAxisAsFeature, ProFeature* feature);
ProError CreateExtrudeFeatureTolerance(ProSelection context, ProMdl model, bool positiv, double len,
                                       int32_t side, const mzComStringC& lenExpr, double minAccuracy,
                                       double maxAccuracy, const ProFeature* sketch, ProFeature* feature);
ProError CreateRevolveFeatureTolerance(ProSelection context, ProMdl model, bool positiv, double angle,
                                       int32_t side, const mzComStringC& angleExpr, double minAccuracy,
                                       double maxAccuracy, const ProFeature* sketch, const ProFeature* axis,
                                       ProFeature* feature);

}  // namespace tkprotrusion
