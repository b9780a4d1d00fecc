// Feature patterns: a reference pattern, a pattern of a coordinate system over a table of
// placements, and the linear and rotational patterns (Wildfire 5 only). Source tkPatterns.
// Each answers 0 with the pattern in its last argument, else a status.
#pragma once

#include "QuilMetaApi/math/matrixC4x4.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// A pattern of the coordinate-system feature whose members take the placements.
ProError CreateCoordinatePattern(ProMdl model, const ProFeature* cSysFeature,
                                 const blockListT<matrixC4x4<double>>& positions, ProPattern* outResult);
// A reference pattern of the feature (of its group when it belongs to one).
ProError CreateReferencePattern(ProMdl model, const ProFeature* feature, ProPattern* outPattern);
#if QUIL_WILDFIRE_VERSION >= 5
// Along the normals of the two reference planes with the steps and counts.
ProError CreateLinearPattern(ProMdl model, const ProFeature* patternBaseObject,
                             ProSurface direction1ReferencePlane, double direction1PatternStep,
                             int32_t direction1PatternCount, ProSurface direction2ReferencePlane,
                             double direction2PatternStep, int32_t direction2PatternCount,
                             ProPattern* outResult);
// About the axis with the angular and the orthogonal step and count.
ProError CreateRotationalPattern(ProMdl model, const ProFeature* patternBaseObject,
                                 const ProGeomitem* patternAxis, double angularPatternStep,
                                 double angularPatternCount, double orthogonalPatternStep,
                                 double orthogonalPatternCount, ProPattern* outResult);
// Along the curve the sketch feature holds, with the step (no caller yet).
ProError CreateCurvePattern(const ProFeature* patternBaseObject, const ProFeature* patternCurveSketch,
                            double patternStep, ProPattern* outResult);
#endif

// The toolkit layer's own operations behind those declarations: the plain seam (tkseam) answers
// the declarations above with them, the scripted seam does so for an operation a test passes
// through (tkseamScript::passThrough). Every selection and tree an operation allocates is freed on
// every path; -2 for rejected arguments before any toolkit call, else the first failing status.
namespace tkpatterns {

// -1 when the feature has not exactly six dimensions (three angles, then three offsets).
ProError CreateCoordinatePattern(ProMdl model, const ProFeature* cSysFeature,
                                 const blockListT<matrixC4x4<double>>& positions, ProPattern* outResult);
ProError CreateReferencePattern(ProMdl model, const ProFeature* feature, ProPattern* outPattern);
#if QUIL_WILDFIRE_VERSION >= 5
ProError CreateLinearPattern(ProMdl model, const ProFeature* patternBaseObject,
                             ProSurface direction1ReferencePlane, double direction1PatternStep,
                             int32_t direction1PatternCount, ProSurface direction2ReferencePlane,
                             double direction2PatternStep, int32_t direction2PatternCount,
                             ProPattern* outResult);
// The counts are truncated to integers.
ProError CreateRotationalPattern(ProMdl model, const ProFeature* patternBaseObject,
                                 const ProGeomitem* patternAxis, double angularPatternStep,
                                 double angularPatternCount, double orthogonalPatternStep,
                                 double orthogonalPatternCount, ProPattern* outResult);
ProError CreateCurvePattern(const ProFeature* patternBaseObject, const ProFeature* patternCurveSketch,
                            double patternStep, ProPattern* outResult);
#endif

}  // namespace tkpatterns
