// Family tables (TOOLKIT.md, "Family tables"): the columns and instances of a generic model's
// table. The stand-in keeps no table in its model files yet: every model's table is empty, so its
// visits visit nothing and no model is an instance.
#pragma once

#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitParameters.h"

extern "C" {

enum { PRO_PARAM_NOTE_ID = 54 };

// The table of a model.
typedef struct {
  ProMdl owner;
} ProFamtable;
// A column: its type and its name.
typedef struct {
  int type;
  ProName string;
  ProMdl owner;
} ProFamtableItem;
// An instance (a row): its name.
typedef struct {
  ProName name;
  ProMdl owner;
} ProFaminstance;

typedef ProError (*ProFamtableItemAction)(ProFamtableItem* item, ProError status, ProAppData data);
typedef ProError (*ProFamtableItemFilter)(ProFamtableItem* item, ProAppData data);
typedef ProError (*ProFamtableInstanceAction)(ProFaminstance* instance, ProError status, ProAppData data);
typedef ProError (*ProFamtableInstanceFilter)(ProFaminstance* instance, ProAppData data);

// The table of a part or assembly in session, also when it has no columns or instances; another
// model PRO_TK_BAD_INPUTS.
ProError ProFamtableInit(ProMdl model, ProFamtable* p_table);
// Each column (instance) in table order: the filter's PRO_TK_CONTINUE skips it, the action's
// non-zero answer ends the visit with it; an empty table visits nothing and answers 0.
ProError ProFamtableItemVisit(ProFamtable* table, ProFamtableItemAction action, ProFamtableItemFilter filter,
                              ProAppData data);
ProError ProFamtableInstanceVisit(ProFamtable* table, ProFamtableInstanceAction action,
                                  ProFamtableInstanceFilter filter, ProAppData data);
// The instance's value in the column; an instance or column the table does not hold
// PRO_TK_BAD_INPUTS.
ProError ProFaminstanceValueGet(ProFaminstance* instance, ProFamtableItem* item, ProParamvalue* p_value);
// Loads the instance model; an instance the table does not hold PRO_TK_BAD_INPUTS.
ProError ProFaminstanceRetrieve(ProFaminstance* instance, ProMdl* p_model);
// The generic of an instance; a model in session that is no instance PRO_TK_E_NOT_FOUND.
ProError ProFaminstanceGenericGet(ProMdl model, ProBoolean immediate, ProMdl* p_generic);
}
