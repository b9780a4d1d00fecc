// The toolkit layer's later operations before they are built: each writes the log line
// "not built: " and its name as a logged call, leaves its outputs as they were and answers
// PRO_TK_GENERAL_ERROR. A generator that reaches one fails the step that needed it.
#include <string>

#include "proe/nativeCheckin.h"
#include "proe/tkMates.h"
#include "proe/tkParameters.h"
#include "proe/tkPatterns.h"
#include "proe/tkProtrusion.h"

namespace {

ProError notBuilt(const char* operation, mzSourceLocation where = mzSourceLocation::current()) {
  const std::string text = std::string("not built: ") + operation;
  return tkLoggedCall(
      text.c_str(), [] { return ProError{PRO_TK_GENERAL_ERROR}; }, where);
}

}  // namespace

ProError CreateCoordinatePattern(ProMdl, const ProFeature*, const blockListT<matrixC4x4<double>>&,
                                 ProPattern*) {
  return notBuilt("CreateCoordinatePattern");
}
ProError CreateReferencePattern(ProMdl, const ProFeature*, ProPattern*) {
  return notBuilt("CreateReferencePattern");
}
#if QUIL_WILDFIRE_VERSION >= 5
ProError CreateLinearPattern(ProMdl, const ProFeature*, ProSurface, double, int32_t, ProSurface, double,
                             int32_t, ProPattern*) {
  return notBuilt("CreateLinearPattern");
}
ProError CreateRotationalPattern(ProMdl, const ProFeature*, const ProGeomitem*, double, double, double,
                                 double, ProPattern*) {
  return notBuilt("CreateRotationalPattern");
}
#endif

// The parameters and the external data are built (tkParameters.cpp): the declarations forward.
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const mzComStringC& value) {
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
ProError AddExternalParameterList(ProMdl model, const mExtAttrListC& list) {
  return tkparameters::AddExternalParameterList(model, list);
}
ProError AddParameters(ProMdl model, const mExtAttrListC& parameters, int32_t& changes) {
  return tkparameters::AddParameters(model, parameters, changes);
}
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
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   const ProParamvalue* value, ProParameter* outParameter, bool& outChanged) {
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   const mzComStringC& value, ProParameter* outParameter, bool& outChanged) {
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName, double value,
                                   ProParameter* outParameter, bool& outChanged) {
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   int32_t value, ProParameter* outParameter, bool& outChanged) {
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName, bool value,
                                   ProParameter* outParameter, bool& outChanged) {
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged);
}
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

ProError CreateExtrudeFeature(ProSelection, ProMdl, bool, double, int32_t, const mzComStringC&,
                              const ProFeature*, ProFeature*) {
  return notBuilt("CreateExtrudeFeature");
}
ProError CreateRevolveFeature(ProSelection, ProMdl, bool, double, int32_t, const mzComStringC&,
                              const ProFeature*, const ProFeature*, ProFeature*) {
  return notBuilt("CreateRevolveFeature");
}
ProError CreateExtrudeFeatureTolerance(ProSelection, ProMdl, bool, double, int32_t, const mzComStringC&,
                                       double, double, const ProFeature*, ProFeature*) {
  return notBuilt("CreateExtrudeFeatureTolerance");
}
ProError CreateRevolveFeatureTolerance(ProSelection, ProMdl, bool, double, int32_t, const mzComStringC&,
                                       double, double, const ProFeature*, const ProFeature*, ProFeature*) {
  return notBuilt("CreateRevolveFeatureTolerance");
}

ProError ProENativeCheckin::WriteModelShellDocFile(ProMdl, const mzComStringC&) {
  return notBuilt("ProENativeCheckin::WriteModelShellDocFile");
}
ProError ProENativeCheckin::WriteUdfShellDocFile(const mzComStringC&, const mzComStringC&,
                                                 const mzComStringC&, ProGroup*) {
  return notBuilt("ProENativeCheckin::WriteUdfShellDocFile");
}
