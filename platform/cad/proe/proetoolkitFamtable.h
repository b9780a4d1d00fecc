// Family tables (TOOLKIT.md, "Family tables"): the columns and instances of a generic model's
// table, kept in its model file; an instance model is made from the generic with its values.
#pragma once

#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitParameters.h"

extern "C" {

// Column types; a table may hold others, which are kept and reported as given.
enum { PRO_FAM_DIMENSION = 1, PRO_FAM_USER_PARAM = 2 };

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
// non-zero answer ends the visit (0); an empty table visits nothing and answers 0.
ProError ProFamtableItemVisit(ProFamtable* table, ProFamtableItemAction action, ProFamtableItemFilter filter,
                              ProAppData data);
ProError ProFamtableInstanceVisit(ProFamtable* table, ProFamtableInstanceAction action,
                                  ProFamtableInstanceFilter filter, ProAppData data);
// The instance's value in the column (types 50 to 54); an instance or column the table does not
// hold PRO_TK_BAD_INPUTS.
ProError ProFaminstanceValueGet(ProFaminstance* instance, ProFamtableItem* item, ProParamvalue* p_value);
// The instance model in session, made when missing: a copy of the generic named as the instance,
// each dimension column's value on the dimensions of that symbol, each parameter column's on the
// model's parameter of that name (made when missing); other columns change nothing. An instance
// the table does not hold PRO_TK_BAD_INPUTS.
ProError ProFaminstanceRetrieve(ProFaminstance* instance, ProMdl* p_model);
// The generic an instance model was made from; a model in session that is no instance
// PRO_TK_E_NOT_FOUND.
ProError ProFaminstanceGenericGet(ProMdl model, ProBoolean immediate, ProMdl* p_generic);
}

// Editing a table's rows (TOOLKIT.md, "Family-table rows"), kept in the generic's model file.
extern "C" {

// 0 when the table has an instance; PRO_TK_EMPTY (-45) for a model without a table or a table
// without instances.
ProError ProFamtableCheck(ProFamtable* table);
// Fills the record of a new instance of that name in the table (1 to 31 characters); the table
// is not changed.
ProError ProFaminstanceInit(const char16_t* name, ProFamtable* table, ProFaminstance* p_instance);
// Appends the instance as a row; a row of that exact name -1. Its cells are the values of the
// instance model of that exact name when one is in session, else the generic's own.
ProError ProFaminstanceAdd(ProFaminstance* instance);
// Removes the instance's row; an instance the table does not hold PRO_TK_BAD_INPUTS.
ProError ProFaminstanceRemove(ProFaminstance* instance);
// Sets the instance's cell in the column (types 50 to 54); an instance or column the table does
// not hold, or another type, PRO_TK_BAD_INPUTS.
ProError ProFaminstanceValueSet(ProFaminstance* instance, ProFamtableItem* item, ProParamvalue* value);
}
