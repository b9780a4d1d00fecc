// Parameters of model items (TOOLKIT.md, "Parameters"): named typed values an item (the model
// itself, a feature, any item of a model) carries in creation order, each with its value before
// the last set and its designation; kept in the model's file.
#pragma once

#include "cad/proe/proetoolkit.h"

extern "C" {

typedef int ProParamvalueType;
enum {
  PRO_PARAM_DOUBLE = 50,
  PRO_PARAM_STRING = 51,
  PRO_PARAM_INTEGER = 52,
  PRO_PARAM_BOOLEAN = 53,
  // A note's id (i_val); only family-table cells hold one.
  PRO_PARAM_NOTE_ID = 54,
};
// A typed value: the type and the one member it names (a boolean 0 or 1 in l_val).
typedef struct {
  ProParamvalueType type;
  union {
    double d_val;
    ProLine s_val;
    int i_val;
    short l_val;
  } value;
} ProParamvalue;

typedef ProError (*ProParameterAction)(ProParameter* parameter, ProError filter_status, ProAppData data);
typedef ProError (*ProParameterFilter)(ProParameter* parameter, ProAppData data);

// The item's parameter of the name (any case): the record filled; none PRO_TK_E_NOT_FOUND; an item
// that does not exist or a name not of 1 to 31 characters PRO_TK_BAD_INPUTS.
ProError ProParameterInit(const ProModelitem* owner, const char16_t* name, ProParameter* p_param);
// A new parameter of the item, the last of its parameters; the same refusals, a value of another
// type or a name the item has already PRO_TK_BAD_INPUTS.
ProError ProParameterCreate(const ProModelitem* owner, const char16_t* name, const ProParamvalue* value,
                            ProParameter* p_param);
ProError ProParameterValueGet(const ProParameter* param, ProParamvalue* p_value);
// The new value (of any of the four types: a set may change the type); the value it had is kept
// for ProParameterValueReset.
ProError ProParameterValueSet(const ProParameter* param, const ProParamvalue* value);
// The value before the last set back; none kept PRO_TK_E_NOT_FOUND.
ProError ProParameterValueReset(const ProParameter* param);
// Every parameter of the item in creation order: the filter's PRO_TK_CONTINUE skips it, another
// non-zero answer ends the visit with it; the action ends it with a non-zero answer; an item
// without parameters PRO_TK_E_NOT_FOUND.
ProError ProParameterVisit(const ProModelitem* owner, ProParameterFilter filter, ProParameterAction action,
                           ProAppData data);
ProError ProParameterDesignationVerify(const ProParameter* param, ProBoolean* p_designated);
// Designates (removes the designation of) the parameter; one that already is (is not) stays.
ProError ProParameterDesignationAdd(const ProParameter* param);
ProError ProParameterDesignationRemove(const ProParameter* param);
}
