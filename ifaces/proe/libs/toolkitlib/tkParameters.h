// Model parameters and the hidden per-model data (external data: classes of slots, by name).
// Source tkParameters.
#pragma once

#include "QuilMetaApi/docattr/mExtAttr.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// The operations the toolkit seam answers (AddExternalParameter, AddExternalParameterList,
// AddParameters, ReadExternalParameter, SetOrCreateParameterValue) are built in the namespace
// tkparameters (library proetoolkitparameters); the plain seam's declarations below forward to
// them, the scripted seam answers them for builder tests. The other operations are the library's
// own. Every operation that takes a parameter name takes it as a toolkit name buffer or as a text
// (cut to a toolkit name first); both forms carry one signature text.

// Stores the value in the slot key of the external-data class clazzName of the model: a text, a
// part description (its tree as text) or a 4 x 4 matrix (128 bytes). 0, or -1 (an existing slot
// included).
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const mzComStringC& value);
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const m3dPartC& value);
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const matrixC4x4<double>& value);
// Every attribute of the list as an external parameter; the first failure gives -1.
ProError AddExternalParameterList(ProMdl model, const mExtAttrListC& list);
// The attributes as model parameters; changes 1 when one changed a parameter, else 0.
ProError AddParameters(ProMdl model, const mExtAttrListC& parameters, int32_t& changes);
// The slot read back: a part description attached to outValue, or 128 bytes into the matrix.
// 0, or -1 with outValue unchanged.
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               m3dDocumentC& outValue);
// The slot read back as a text (its bytes up to the first zero, within the size stored).
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               mzComStringC& outValue);
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               matrixC4x4<double>& outValue);

// Sets the item's parameter of the name to the value, creating it when missing; outChanged true
// when it was created or changed (a double by more than 1e-6, a text in any character, another
// type). outParameter, when given, receives the parameter. The value as a typed value, a text
// (a toolkit line, type 51), a double (50), an int (52) or a bool (53).
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   const ProParamvalue* value, ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   int32_t value, ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName, bool value,
                                   ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   int32_t value, ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   bool value, ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName, double value,
                                   ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   const mzComStringC& value, ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   double value, ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   const mzComStringC& value, ProParameter* outParameter, bool& outChanged);

// The library's own operations (proetoolkitparameters).

// The item's parameter of the name: 0, or -23 when there is none (any failure).
ProError GetParameter(const ProModelitem* modelItem, const char16_t* parameterName,
                      ProParameter* outParameter);
ProError GetParameter(const ProModelitem* modelItem, const mzComStringC& parameterName,
                      ProParameter* outParameter);
// Its value: 0, -23 for no such parameter, else the toolkit's status.
ProError GetParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                           ProParamvalue* outValue);
ProError GetParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                           ProParamvalue* outValue);
// Its value's type code (50 double, 51 text, 52 int, 53 boolean): 0, or -23 (any failure).
ProError GetParameterValueType(const ProModelitem* modelItem, const char16_t* parameterName,
                               ProParamvalueType& outValue);
ProError GetParameterValueType(const ProModelitem* modelItem, const mzComStringC& parameterName,
                               ProParamvalueType& outValue);
// The value as text (a double with 'g' and 9 digits, an int in base 10, a text as it is): 0, or
// -9 with outValue unchanged for a type without a text form (a boolean).
ProError GetParametervalueValueAsString(const ProParamvalue* paramvalue, mzComStringC& outValue);
// The item's parameter's value as text: the status of reading it, or as above.
ProError GetParameterValueAsString(const ProModelitem* modelItem, const char16_t* parameterName,
                                   mzComStringC& outValue);
ProError GetParameterValueAsString(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   mzComStringC& outValue);
// The names of the item's parameters appended to the list, in the toolkit's order: the visit's
// status. The visit's action appends one name (data: the list) and answers 0.
ProError GetAllParameterNames(const ProModelitem* modelItem, blockListT<mzComStringC>& outParameters);
ProError GetAllParameterNamesActionCallback(ProParameter* parameter, ProError status, ProAppData data);

// Designates the parameter or takes its designation away; outChanged true when it changed.
ProError SetParameterDesignationStatus(const ProParameter* parameter, bool designated, bool& outChanged);
// Not implemented: logs so, changes nothing, answers 0.
ProError SetParameterReadOnlyStatus(const ProParameter* parameter, bool readOnly, bool& outChanged);
// Whether a value can be written to the model's parameter: it is changed by its type (a double by
// 1.0, an int by 1, a boolean toggled, a text by one character) and reset. 0 with outResult;
// -1 when the model gives no item or the reset fails.
ProError CanParameterBeModified(ProMdl model, const char16_t* parameterName, bool& outResult);
ProError CanParameterBeModified(ProMdl model, const mzComStringC& parameterName, bool& outResult);
// Writes the text converted to the existing parameter's type (a double; an int truncated from a
// double; a text); a boolean or another type, an unparsable number or the sentinel text
// "-1000000015047466219876688855040.000" write nothing and answer 0. A missing parameter is
// created as a text with create, else -23. A failing write answers its status. outParameter is
// not filled.
ProError SetParameterValueSafe(const ProModelitem* modelItem, const mzComStringC& parameterName,
                               const mzComStringC& value, ProParameter* outParameter, bool create,
                               bool& changed);

// One extended attribute as a parameter of the item, typed and designated by the keywords of its
// custom text; names holding ".type" or ".custom" are skipped (0). outChanged true when the value
// or the designation changed. An attribute that is no value, string or variable attribute: -2.
ProError AddParameter(const ProModelitem* modelItem, const mExtAttrBaseC& parameter, bool& outChanged);

namespace tkparameters {

ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const mzComStringC& value);
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const m3dPartC& value);
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const matrixC4x4<double>& value);
ProError AddExternalParameterList(ProMdl model, const mExtAttrListC& list);
ProError AddParameters(ProMdl model, const mExtAttrListC& parameters, int32_t& changes);
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               m3dDocumentC& outValue);
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               matrixC4x4<double>& outValue);
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               mzComStringC& outValue);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   const ProParamvalue* value, ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   const mzComStringC& value, ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName, double value,
                                   ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   int32_t value, ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName, bool value,
                                   ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   const mzComStringC& value, ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   double value, ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   int32_t value, ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   bool value, ProParameter* outParameter, bool& outChanged);

}  // namespace tkparameters
