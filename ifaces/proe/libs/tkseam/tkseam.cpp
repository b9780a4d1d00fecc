// The toolkit layer's later operations behind the seam's declarations, every one of them built:
// each answers with the toolkit layer's own operation. The native check-in's operations are the
// library proenativecheckin's, which the seam links.
#include "proe/tkMates.h"
#include "proe/tkParameters.h"
#include "proe/tkPatterns.h"
#include "proe/tkProtrusion.h"

// The patterns are the toolkit layer's own.
ProError CreateCoordinatePattern(ProMdl model, const ProFeature* cSysFeature,
                                 const blockListT<matrixC4x4<double>>& positions, ProPattern* outResult) {
  // The namespace prefix is needed: this function has the same name and parameters, so an
  // unqualified call would find itself and recurse without end. The same holds for the other
  // forwards below.
  return tkpatterns::CreateCoordinatePattern(model, cSysFeature, positions, outResult);
}
// The status comes back exactly as the toolkit layer gave it, and outPattern is handed on
// untouched. Nothing is checked at this level, so a null argument reaches the layer as it is.
ProError CreateReferencePattern(ProMdl model, const ProFeature* feature, ProPattern* outPattern) {
  return tkpatterns::CreateReferencePattern(model, feature, outPattern);
}
#if QUIL_WILDFIRE_VERSION >= 5
// This form and the next two exist only when QUIL_WILDFIRE_VERSION is at least 5. With a lower
// value their definitions drop out, and a caller needs the same condition or it won't link.
ProError CreateLinearPattern(ProMdl model, const ProFeature* patternBaseObject,
                             ProSurface direction1ReferencePlane, double direction1PatternStep,
                             int32_t direction1PatternCount, ProSurface direction2ReferencePlane,
                             double direction2PatternStep, int32_t direction2PatternCount,
                             ProPattern* outResult) {
  // Each direction is a group of plane, step and count, the first direction before the second.
  // Step is a double and count an int32_t, which convert into each other silently: swapping a step
  // of 2.5 with a count of 4 would still compile and pass a count of 2.
  return tkpatterns::CreateLinearPattern(
      model, patternBaseObject, direction1ReferencePlane, direction1PatternStep, direction1PatternCount,
      direction2ReferencePlane, direction2PatternStep, direction2PatternCount, outResult);
}
ProError CreateRotationalPattern(ProMdl model, const ProFeature* patternBaseObject,
                                 const ProGeomitem* patternAxis, double angularPatternStep,
                                 double angularPatternCount, double orthogonalPatternStep,
                                 double orthogonalPatternCount, ProPattern* outResult) {
  // The counts are doubles here, unlike the int32_t counts of the linear pattern, so four doubles
  // stand in a row: angular step, angular count, orthogonal step, orthogonal count. The compiler
  // can't catch a swapped pair, so the order must be kept by hand.
  return tkpatterns::CreateRotationalPattern(model, patternBaseObject, patternAxis, angularPatternStep,
                                             angularPatternCount, orthogonalPatternStep,
                                             orthogonalPatternCount, outResult);
}
// Unlike the other pattern forms this one takes no model argument, only the two features. Both are
// const ProFeature pointers, so the base object must stay first and the curve's sketch second.
ProError CreateCurvePattern(const ProFeature* patternBaseObject, const ProFeature* patternCurveSketch,
                            double patternStep, ProPattern* outResult) {
  return tkpatterns::CreateCurvePattern(patternBaseObject, patternCurveSketch, patternStep, outResult);
}
#endif

// The parameters and the external data are built (tkParameters.cpp): the declarations forward.
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const mzComStringC& value) {
  // The type of the value alone picks among the three forms of this operation. The class name and
  // the key are both strings standing side by side, so their order matters and isn't checked by
  // the compiler.
  return tkparameters::AddExternalParameter(model, clazzName, key, value);
}
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const m3dPartC& value) {
  return tkparameters::AddExternalParameter(model, clazzName, key, value);
}
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const matrixC4x4<double>& value) {
  return tkparameters::AddExternalParameter(model, clazzName, key, value);
}
// The list form gets its entries in one argument and reports nothing but a status. AddParameters
// below takes the same list type and has a count as well.
ProError AddExternalParameterList(ProMdl model, const mExtAttrListC& list) {
  return tkparameters::AddExternalParameterList(model, list);
}
// The caller's own variable is handed through by reference, so whatever the toolkit layer stores
// in changes is what the caller sees. This level neither clears it beforehand nor sets it on
// failure.
ProError AddParameters(ProMdl model, const mExtAttrListC& parameters, int32_t& changes) {
  return tkparameters::AddParameters(model, parameters, changes);
}
// The type of the output variable chooses the form, so a caller must declare the kind it expects
// before it reads. The neutral-model form reads into an m3dDocumentC, while the adding form above
// takes an m3dPartC.
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               m3dDocumentC& outValue) {
  return tkparameters::ReadExternalParameter(model, clazz, key, outValue);
}
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               matrixC4x4<double>& outValue) {
  return tkparameters::ReadExternalParameter(model, clazz, key, outValue);
}
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               mzComStringC& outValue) {
  return tkparameters::ReadExternalParameter(model, clazz, key, outValue);
}
// The general form takes a ready ProParamvalue, the others a plain value. With a non-null result
// place and a flag passed straight through, the layer's own answers reach the caller in both.
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   const ProParamvalue* value, ProParameter* outParameter, bool& outChanged) {
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   const mzComStringC& value, ProParameter* outParameter, bool& outChanged) {
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged);
}
// A float picks this form by promotion. An unsigned 32-bit value fits the double, int32_t and bool
// forms equally well, which makes the call ambiguous, so the caller has to cast it.
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName, double value,
                                   ProParameter* outParameter, bool& outChanged) {
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   int32_t value, ProParameter* outParameter, bool& outChanged) {
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged);
}
// A raw text pointer passed as the value would land here, because the language ranks pointer to
// bool above a conversion to a class. Text must therefore arrive as an mzComStringC, or the
// parameter is set from true.
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName, bool value,
                                   ProParameter* outParameter, bool& outChanged) {
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged);
}
// From here on the name is an mzComStringC instead of a char16_t pointer. This group has no form
// for a ProParamvalue; its values are string, double, int32_t and bool.
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   const mzComStringC& value, ProParameter* outParameter, bool& outChanged) {
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   double value, ProParameter* outParameter, bool& outChanged) {
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   int32_t value, ProParameter* outParameter, bool& outChanged) {
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   bool value, ProParameter* outParameter, bool& outChanged) {
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged);
}

// The extrusions and revolutions are the toolkit layer's own.
ProError CreateExtrudeFeature(ProSelection context, ProMdl model, bool positive, double length, int32_t side,
                              const mzComStringC& lengthExpression, const ProFeature* sketchAsFeature,
                              ProFeature* feature) {
  return tkprotrusion::CreateExtrudeFeature(context, model, positive, length, side, lengthExpression,
                                            sketchAsFeature, feature);
}
// The sketch and the external axis are both const ProFeature pointers, so swapping them would
// compile. The sketch comes first, the axis second and the output feature last.
ProError CreateRevolveFeature(ProSelection context, ProMdl model, bool positiv, double angle, int32_t side,
                              const mzComStringC& angleExpr, const ProFeature* sketchAsFeature,
                              const ProFeature* externalAxisAsFeature, ProFeature* feature) {
  return tkprotrusion::CreateRevolveFeature(context, model, positiv, angle, side, angleExpr, sketchAsFeature,
                                            externalAxisAsFeature, feature);
}
// The tolerance form puts the two accuracies, minimum before maximum, between the length
// expression and the sketch. The other arguments keep the order of CreateExtrudeFeature.
ProError CreateExtrudeFeatureTolerance(ProSelection context, ProMdl model, bool positiv, double len,
                                       int32_t side, const mzComStringC& lenExpr, double minAccuracy,
                                       double maxAccuracy, const ProFeature* sketch, ProFeature* feature) {
  return tkprotrusion::CreateExtrudeFeatureTolerance(context, model, positiv, len, side, lenExpr, minAccuracy,
                                                     maxAccuracy, sketch, feature);
}
ProError CreateRevolveFeatureTolerance(ProSelection context, ProMdl model, bool positiv, double angle,
                                       int32_t side, const mzComStringC& angleExpr, double minAccuracy,
                                       double maxAccuracy, const ProFeature* sketch, const ProFeature* axis,
                                       ProFeature* feature) {
  // The two accuracies are adjacent doubles and the sketch and axis adjacent feature pointers, so
  // both pairs rely on position alone.
  return tkprotrusion::CreateRevolveFeatureTolerance(context, model, positiv, angle, side, angleExpr,
                                                     minAccuracy, maxAccuracy, sketch, axis, feature);
}
