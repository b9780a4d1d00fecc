// Family tables (TOOLKIT.md, "Family tables"): a solid's table as its model file gives it, the
// visits over its columns and instances, and the instance models made from the generic.
#include <algorithm>

#include "cad/proe/proeStandin.h"
#include "cad/proe/proetoolkitFamtable.h"

namespace proe {

namespace {

// Turns a handle into its model only when it is live and a part or an assembly. The table calls go
// through this check again each time, so a table or instance record whose owner was erased is
// refused rather than followed.
proMdlS* liveSolidOf(ProMdl handle) {
  proMdlS* model = standinC::get().live(handle);
  return model && (model->type == PRO_MDL_PART || model->type == PRO_MDL_ASSEMBLY) ? model : nullptr;
}

std::string tableText(const ProFamtable* table) {
  return table ? standinC::get().model(table->owner) : "null";
}

// Reads up to the first null character or the full capacity, whichever comes first, so a buffer
// filled to its last place without a terminator is not read past its end. The buffer itself must
// not be null.
std::u16string nameOf(const char16_t* buffer, size_t capacity) {
  return std::u16string(buffer, std::find(buffer, buffer + capacity, u'\0'));
}

// The instance's row and the column's place in the table of the instance's owner; null and -1
// when the table holds neither.
famInstanceS* rowOf(const ProFaminstance* instance, proMdlS** generic = nullptr) {
  proMdlS* owner = instance ? liveSolidOf(instance->owner) : nullptr;
  // The owner is handed out even when no row matches, so callers must test the returned row and
  // not the owner.
  if (generic) *generic = owner;
  if (!owner) return nullptr;
  const std::u16string name = nameOf(instance->name, std::size(ProName{}));
  // Names are compared exactly, case included, and the first match wins. The pointer leads into
  // the instances vector, so adding or removing a row makes it invalid.
  for (famInstanceS& row : owner->famtable.instances)
    if (row.name == name) return &row;
  return nullptr;
}
int columnOf(const proMdlS& owner, const ProFamtableItem* item) {
  // The owner is compared by address: an item taken from another solid's table is refused even
  // when a column here has the same name.
  if (!item || item->owner != &owner) return -1;
  const std::u16string name = nameOf(item->string, std::size(ProName{}));
  // The place found here is also the index into a row's values, which is why each row must hold
  // one value per column in column order. The item's type is not compared, only its name.
  for (size_t i = 0; i < owner.famtable.columns.size(); ++i)
    if (owner.famtable.columns[i].name == name) return static_cast<int>(i);
  return -1;
}

// The value on the instance model: on the dimensions of the symbol, or the model's parameter.
void applyColumn(proMdlS& model, const famColumnS& column, const parameterValueS& value) {
  if (column.type == PRO_FAM_DIMENSION) {
    // A dimension can hold only a number, so a text, boolean or note value leaves the model as it
    // was copied from the generic.
    if (value.type != PRO_PARAM_DOUBLE && value.type != PRO_PARAM_INTEGER) return;
    // The search does not stop at the first hit: every dimension and reference dimension with the
    // symbol gets the value, in whichever feature it lies. An integer cell such as 5 is stored as
    // 5.0.
    for (featureS& feature : model.solid.features)
      for (geomitemS& item : feature.geometry)
        if ((item.type == PRO_DIMENSION || item.type == PRO_REF_DIMENSION) && item.name == column.name) {
          item.hasValue = true;
          item.value = value.type == PRO_PARAM_DOUBLE ? value.d : value.i;
        }
    return;
  }
  // Columns that are neither dimensions nor user parameters have no effect on the instance model,
  // nor does a note id.
  if (column.type != PRO_FAM_USER_PARAM || value.type == PRO_PARAM_NOTE_ID) return;
  // Only parameters of the model itself count, marked by the owner id -1. A parameter of the same
  // name on a feature is left alone.
  for (parameterS& parameter : model.parameters)
    if (parameter.ownerType == model.type && parameter.ownerId == -1 &&
        sameText(parameter.name, column.name)) {
      parameter.value = value;
      return;
    }
  // The generic had no such parameter, so the instance gets a new one and the column's value is
  // not lost.
  parameterS made;
  made.ownerType = model.type;
  made.name = column.name;
  made.value = value;
  model.parameters.push_back(std::move(made));
}

template <class Record, class Filter, class Action>
ProError visitRecords(std::vector<Record>& records, Filter filter, Action action, ProAppData data) {
  // The filter decides first: PRO_TK_CONTINUE skips the record, and another status but
  // PRO_TK_NO_ERROR ends the visit. A nonzero status from the action ends it too. Either way the
  // visit itself reports success, so a caller that needs the reason must pass it through data.
  for (Record& record : records) {
    if (filter) {
      const ProError filtered = filter(&record, data);
      if (filtered == PRO_TK_CONTINUE) continue;
      if (filtered != PRO_TK_NO_ERROR) break;
    }
    if (action(&record, PRO_TK_NO_ERROR, data) != PRO_TK_NO_ERROR) break;
  }
  return PRO_TK_NO_ERROR;
}

}  // namespace

}  // namespace proe

using proe::standinC;

ProError ProFamtableInit(ProMdl model, ProFamtable* p_table) {
  standinC& standin = standinC::get();
  return standin.call("ProFamtableInit", standin.model(model), [&](std::string&) -> ProError {
    // A solid without rows or columns is accepted here; ProFamtableCheck is the call that tells an
    // empty table apart.
    if (!proe::liveSolidOf(model) || !p_table) return PRO_TK_BAD_INPUTS;
    p_table->owner = model;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProFamtableItemVisit(ProFamtable* table, ProFamtableItemAction action, ProFamtableItemFilter filter,
                              ProAppData data) {
  standinC& standin = standinC::get();
  return standin.call("ProFamtableItemVisit", proe::tableText(table), [&](std::string& outputs) -> ProError {
    proMdlS* owner = table ? proe::liveSolidOf(table->owner) : nullptr;
    if (!owner || !action) return PRO_TK_BAD_INPUTS;
    // The columns are copied into records before the first callback, so an action may change the
    // table without disturbing the loop. The records live only for this call, so an action must
    // copy what it wants to keep.
    std::vector<ProFamtableItem> items;
    for (const proe::famColumnS& column : owner->famtable.columns) {
      ProFamtableItem item{};
      item.type = column.type;
      item.owner = owner;
      (void)proe::copyOut(column.name, item.string, std::size(ProName{}));
      items.push_back(item);
    }
    // This counts the columns before filtering, not the ones the action saw.
    outputs = "-> " + std::to_string(items.size());
    return proe::visitRecords(items, filter, action, data);
  });
}

ProError ProFamtableInstanceVisit(ProFamtable* table, ProFamtableInstanceAction action,
                                  ProFamtableInstanceFilter filter, ProAppData data) {
  standinC& standin = standinC::get();
  return standin.call("ProFamtableInstanceVisit", proe::tableText(table),
                      [&](std::string& outputs) -> ProError {
                        proMdlS* owner = table ? proe::liveSolidOf(table->owner) : nullptr;
                        if (!owner || !action) return PRO_TK_BAD_INPUTS;
                        // As with the columns, the visit runs over copies, so an action may call
                        // ProFaminstanceRemove on the row it is given.
                        std::vector<ProFaminstance> instances;
                        for (const proe::famInstanceS& row : owner->famtable.instances) {
                          ProFaminstance instance{};
                          instance.owner = owner;
                          (void)proe::copyOut(row.name, instance.name, std::size(ProName{}));
                          instances.push_back(instance);
                        }
                        outputs = "-> " + std::to_string(instances.size());
                        return proe::visitRecords(instances, filter, action, data);
                      });
}

ProError ProFaminstanceValueGet(ProFaminstance* instance, ProFamtableItem* item, ProParamvalue* p_value) {
  standinC& standin = standinC::get();
  return standin.call(
      "ProFaminstanceValueGet",
      (instance ? standin.text(proe::nameOf(instance->name, std::size(ProName{}))) : std::string("null")) +
          ", " +
          (item ? standin.text(proe::nameOf(item->string, std::size(ProName{}))) : std::string("null")),
      [&](std::string&) -> ProError {
        proMdlS* owner = nullptr;
        const proe::famInstanceS* row = proe::rowOf(instance, &owner);
        // The owner is dereferenced only when a row was found, which proves it is not null.
        const int column = row ? proe::columnOf(*owner, item) : -1;
        if (column < 0 || !p_value) return PRO_TK_BAD_INPUTS;
        const proe::parameterValueS& value = row->values[static_cast<size_t>(column)];
        *p_value = ProParamvalue{};
        // The type tells the reader which member of value was filled. Integers, note ids and any
        // other type share i_val in the last branch.
        p_value->type = value.type;
        if (value.type == PRO_PARAM_DOUBLE)
          p_value->value.d_val = value.d;
        else if (value.type == PRO_PARAM_STRING)
          (void)proe::copyOut(value.s, p_value->value.s_val, std::size(ProLine{}));
        else if (value.type == PRO_PARAM_BOOLEAN)
          p_value->value.l_val = static_cast<short>(value.i);
        else
          p_value->value.i_val = value.i;
        return PRO_TK_NO_ERROR;
      });
}

ProError ProFaminstanceRetrieve(ProFaminstance* instance, ProMdl* p_model) {
  standinC& standin = standinC::get();
  return standin.call(
      "ProFaminstanceRetrieve",
      instance ? standin.text(proe::nameOf(instance->name, std::size(ProName{}))) : std::string("null"),
      [&](std::string& outputs) -> ProError {
        proMdlS* generic = nullptr;
        const proe::famInstanceS* row = proe::rowOf(instance, &generic);
        if (!row || !p_model) return PRO_TK_BAD_INPUTS;
        // The lookup comes first so that a second retrieval returns the same model. Cell values
        // are applied only when the model is made, so a later ProFaminstanceValueSet does not
        // reach an instance already in session.
        proMdlS* model = standin.find(row->name, generic->type);
        // Only the instance model of this row: rows differ in case where model names do not.
        if (model && model->name != row->name) model = nullptr;
        if (!model) {
          // The instance starts as a full copy of the generic, and the row's values are then laid
          // over it. Its own table is emptied so that it is not a generic in turn, and the generic
          // pointer lets ProFaminstanceGenericGet lead back.
          auto made = std::make_unique<proMdlS>(*generic);
          made->name = row->name;
          made->version = 0;
          made->famtable = {};
          made->generic = generic;
          for (size_t i = 0; i < row->values.size(); ++i)
            proe::applyColumn(*made, generic->famtable.columns[i], row->values[i]);
          model = standin.add(std::move(made));
        }
        *p_model = model;
        outputs = "-> " + standin.model(model);
        return PRO_TK_NO_ERROR;
      });
}

ProError ProFaminstanceGenericGet(ProMdl model, ProBoolean immediate, ProMdl* p_generic) {
  standinC& standin = standinC::get();
  return standin.call("ProFaminstanceGenericGet", standin.model(model) + ", " + std::to_string(immediate),
                      [&](std::string& outputs) -> ProError {
                        proMdlS* found = proe::liveSolidOf(model);
                        if (!found || !p_generic) return PRO_TK_BAD_INPUTS;
                        // The generic is asked for its liveness before it is handed out, because
                        // the pointer may outlast the model. A model that never came from a table
                        // gives the same answer. The immediate flag appears only in the trace.
                        if (!found->generic || !standin.live(found->generic)) return PRO_TK_E_NOT_FOUND;
                        *p_generic = found->generic;
                        outputs = "-> " + standin.model(found->generic);
                        return PRO_TK_NO_ERROR;
                      });
}

// --- Editing rows ---

namespace proe {

namespace {

// The cell a new row of the column gets from the model: a dimension column the value of the
// model's first dimension of that symbol (a double, 0 when it has none), a parameter column the
// model's own parameter of that name (an empty text when it has none), another column 0.
parameterValueS cellFrom(const proMdlS& model, const famColumnS& column) {
  parameterValueS cell;
  if (column.type == PRO_FAM_DIMENSION) {
    // Dimensions without a value are passed over, so the first one that has a value decides. With
    // the symbol d3 at 12.5 in the model, a new row's d3 cell becomes 12.5.
    for (const featureS& feature : model.solid.features)
      for (const geomitemS& item : feature.geometry)
        if (item.type == PRO_DIMENSION && item.name == column.name && item.hasValue) {
          cell.d = item.value;
          return cell;
        }
    return cell;
  }
  // The whole value is taken over, type included, so the cell of a boolean parameter is boolean.
  if (column.type == PRO_FAM_USER_PARAM) {
    for (const parameterS& parameter : model.parameters)
      if (parameter.ownerType == model.type && parameter.ownerId == -1 &&
          sameText(parameter.name, column.name))
        return parameter.value;
    cell.type = PRO_PARAM_STRING;
    return cell;
  }
  cell.type = PRO_PARAM_INTEGER;
  return cell;
}

std::string instanceText(const ProFaminstance* instance) {
  return instance ? standinC::get().text(nameOf(instance->name, std::size(ProName{}))) : std::string("null");
}

}  // namespace

}  // namespace proe

ProError ProFamtableCheck(ProFamtable* table) {
  standinC& standin = standinC::get();
  return standin.call("ProFamtableCheck", proe::tableText(table), [&](std::string&) -> ProError {
    const proMdlS* owner = table ? proe::liveSolidOf(table->owner) : nullptr;
    if (!owner) return PRO_TK_BAD_INPUTS;
    // Only rows count: a table that has columns but no instances is still PRO_TK_EMPTY.
    return owner->famtable.instances.empty() ? PRO_TK_EMPTY : PRO_TK_NO_ERROR;
  });
}

ProError ProFaminstanceInit(const char16_t* name, ProFamtable* table, ProFaminstance* p_instance) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  return standin.call("ProFaminstanceInit", standin.text(given) + ", " + proe::tableText(table),
                      [&](std::string&) -> ProError {
                        proMdlS* owner = table ? proe::liveSolidOf(table->owner) : nullptr;
                        // The name must be shorter than the buffer, because one place is needed
                        // for the terminator.
                        if (!owner || !p_instance || given.empty() || given.size() >= std::size(ProName{}))
                          return PRO_TK_BAD_INPUTS;
                        *p_instance = ProFaminstance{};
                        // This only fills the caller's record. The table gets a row when
                        // ProFaminstanceAdd is called with it.
                        p_instance->owner = owner;
                        return proe::copyOut(given, p_instance->name, std::size(ProName{}));
                      });
}

ProError ProFaminstanceAdd(ProFaminstance* instance) {
  standinC& standin = standinC::get();
  return standin.call("ProFaminstanceAdd", proe::instanceText(instance), [&](std::string&) -> ProError {
    proMdlS* owner = instance ? proe::liveSolidOf(instance->owner) : nullptr;
    if (!owner) return PRO_TK_BAD_INPUTS;
    const std::u16string name = proe::nameOf(instance->name, std::size(ProName{}));
    if (name.empty()) return PRO_TK_BAD_INPUTS;
    // Row names are unique within a table, since rowOf finds only the first; a second add of the
    // same name is refused and leaves the first row as it is.
    if (proe::rowOf(instance)) return PRO_TK_GENERAL_ERROR;
    // A row added back for an instance model in session keeps that model's values.
    const proMdlS* model = standin.find(name, owner->type);
    if (!model || model->name != name) model = owner;
    proe::famInstanceS row;
    row.name = name;
    // One cell per column in column order keeps the rule that columnOf and the value calls rely on
    // when they index values.
    for (const proe::famColumnS& column : owner->famtable.columns)
      row.values.push_back(proe::cellFrom(*model, column));
    owner->famtable.instances.push_back(std::move(row));
    return PRO_TK_NO_ERROR;
  });
}

ProError ProFaminstanceRemove(ProFaminstance* instance) {
  standinC& standin = standinC::get();
  return standin.call("ProFaminstanceRemove", proe::instanceText(instance), [&](std::string&) -> ProError {
    proMdlS* owner = nullptr;
    const proe::famInstanceS* row = proe::rowOf(instance, &owner);
    if (!row) return PRO_TK_BAD_INPUTS;
    std::vector<proe::famInstanceS>& rows = owner->famtable.instances;
    // The distance from the start of the vector turns the pointer into an iterator: a row at
    // data() + 2 erases the third. An instance model already in session is not touched, so adding
    // the row back can pick up its values.
    rows.erase(rows.begin() + (row - rows.data()));
    return PRO_TK_NO_ERROR;
  });
}

ProError ProFaminstanceValueSet(ProFaminstance* instance, ProFamtableItem* item, ProParamvalue* value) {
  standinC& standin = standinC::get();
  return standin.call(
      "ProFaminstanceValueSet",
      proe::instanceText(instance) + ", " +
          (item ? standin.text(proe::nameOf(item->string, std::size(ProName{}))) : std::string("null")),
      [&](std::string&) -> ProError {
        proMdlS* owner = nullptr;
        proe::famInstanceS* row = proe::rowOf(instance, &owner);
        const int column = row ? proe::columnOf(*owner, item) : -1;
        // The type is checked as a range of the enumeration, so a record with an unset or foreign
        // type number is refused before its value is read.
        if (column < 0 || !value || value->type < PRO_PARAM_DOUBLE || value->type > PRO_PARAM_NOTE_ID)
          return PRO_TK_BAD_INPUTS;
        // A fresh cell replaces the old one whole, so nothing of a former type stays behind. The
        // new type need not match the old one. A boolean is stored as 0 or 1 whatever nonzero
        // number came in.
        proe::parameterValueS cell;
        cell.type = value->type;
        if (value->type == PRO_PARAM_DOUBLE)
          cell.d = value->value.d_val;
        else if (value->type == PRO_PARAM_STRING)
          cell.s = proe::nameOf(value->value.s_val, std::size(ProLine{}));
        else if (value->type == PRO_PARAM_BOOLEAN)
          cell.i = value->value.l_val != 0;
        else
          cell.i = value->value.i_val;
        row->values[static_cast<size_t>(column)] = std::move(cell);
        return PRO_TK_NO_ERROR;
      });
}
