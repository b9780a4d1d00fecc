// Parameters of model items (TOOLKIT.md, "Parameters") and their fields in model files.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

// Keeps the parameters and the family table of models in session and carries both between a model
// and a metadata tree. A ProParameter record holds just an owner and a name, so each call that
// takes one finds the parameter again in the model's list instead of keeping a pointer to it. The
// public calls run as bodies inside standinC::call, which also gets a journal text of the
// arguments. Values cross between the toolkit's union and parameterValueS through valueOf and
// recordOf. The readers check what they take in, and the writers put out elements in the order the
// readers demand.
bool isName(std::u16string_view text) { return !text.empty() && text.size() < std::size(ProName{}); }
// The range test relies on the four types having consecutive numbers. PRO_PARAM_NOTE_ID lies
// outside it and is let in separately, for family table cells.
bool knownType(int type) { return type >= PRO_PARAM_DOUBLE && type <= PRO_PARAM_BOOLEAN; }

// The owner's model when the item exists; null else.
proMdlS* ownerModel(const ProModelitem* owner) {
  if (!owner || !itemExists(*owner)) return nullptr;
  return standinC::get().live(owner->owner);
}
// When the owner is the model itself, its id is ignored and the type alone decides. A model
// parameter stored with id -1 is thus found through a record whatever id that record carries; for
// other items both type and id must match.
bool ownedBy(const parameterS& parameter, const proMdlS& model, const ProModelitem& owner) {
  if (owner.type == model.type) return parameter.ownerType == model.type;
  return parameter.ownerType == owner.type && parameter.ownerId == owner.id;
}
// The result points into the model's own list, so it must not be kept across anything that adds or
// removes parameters. Names are compared with sameText here and in the duplicate checks, so both
// agree on what counts as one name.
parameterS* parameterOf(proMdlS& model, const ProModelitem& owner, std::u16string_view name) {
  for (parameterS& parameter : model.parameters)
    if (ownedBy(parameter, model, owner) && sameText(parameter.name, name)) return &parameter;
  return nullptr;
}
// The parameter a record names; null for none.
parameterS* parameterOf(const ProParameter* param) {
  if (!param) return nullptr;
  proMdlS* model = ownerModel(&param->owner);
  if (!model) return nullptr;
  return parameterOf(*model, param->owner, wideArgument(param->id));
}

// Copies just the union member that the type selects. An unknown type is kept as it is, with no
// member filled, so that the caller can still journal it and then refuse it through knownType.
parameterValueS valueOf(const ProParamvalue& given) {
  parameterValueS out;
  out.type = given.type;
  if (given.type == PRO_PARAM_DOUBLE) out.d = given.value.d_val;
  if (given.type == PRO_PARAM_INTEGER) out.i = given.value.i_val;
  // Any nonzero flag becomes 1, the form that readValue accepts for a boolean; an l_val of -1 is
  // stored as 1.
  if (given.type == PRO_PARAM_BOOLEAN) out.i = given.value.l_val ? 1 : 0;
  if (given.type == PRO_PARAM_STRING) {
    // A line holds at most 80 units before its terminator.
    const size_t capacity = std::size(ProLine{}) - 1;
    // The length is tested before the unit is read, so a line without a terminator is not overrun:
    // such a line gives its first 80 units.
    size_t length = 0;
    while (length < capacity && given.value.s_val[length]) ++length;
    out.s.assign(given.value.s_val, length);
  }
  return out;
}
// The opposite of valueOf. The string copy's result can be dropped because both ways in, valueOf
// and readValue, keep strings shorter than a ProLine.
ProParamvalue recordOf(const parameterValueS& value) {
  ProParamvalue out{};
  out.type = value.type;
  if (value.type == PRO_PARAM_DOUBLE) out.value.d_val = value.d;
  if (value.type == PRO_PARAM_INTEGER) out.value.i_val = value.i;
  if (value.type == PRO_PARAM_BOOLEAN) out.value.l_val = static_cast<short>(value.i);
  if (value.type == PRO_PARAM_STRING) (void)copyOut(value.s, out.value.s_val, std::size(ProLine{}));
  return out;
}
// Journal text of a value: its type and member.
std::string valueText(const parameterValueS& value) {
  // The type number comes first, then the member it selects, so a double of type 50 holding 2.5
  // reads "50 2.5". Whatever is neither double nor string, unknown types included, prints the
  // integer member.
  const std::string type = std::to_string(value.type) + " ";
  if (value.type == PRO_PARAM_DOUBLE) return type + numberText(value.d);
  if (value.type == PRO_PARAM_STRING) return type + standinC::get().text(value.s);
  return type + std::to_string(value.i);
}
// Only doubles can be infinite or not a number. readValue refuses such numbers, so storing one
// would give a model whose written parameters cannot be read back.
bool finiteValue(const parameterValueS& value) {
  return value.type != PRO_PARAM_DOUBLE || std::isfinite(value.d);
}

std::string recordText(const ProParameter* param) {
  if (!param) return "NULL";
  return standinC::get().item(&param->owner) + ", " + standinC::get().text(wideArgument(param->id));
}

// A call on an existing parameter: -2 for a record that names none.
ProError onParameter(const char* function, const ProParameter* param, const std::string& more,
                     const std::function<ProError(parameterS&, std::string&)>& body) {
  standinC& standin = standinC::get();
  // The argument text is built before the lookup, so the journal shows the record even when it
  // names nothing. The lookup itself happens inside the call, and the body runs only with a
  // parameter that was found.
  return standin.call(function, recordText(param) + more, [&](std::string& outputs) -> ProError {
    parameterS* found = parameterOf(param);
    if (!found) return PRO_TK_BAD_INPUTS;
    return body(*found, outputs);
  });
}

// The store's functions return 0 for success and report the node's kind through a separate flag,
// so both are tested. A null node gives false, which lets callers pass a child without checking
// that it exists; out changes only on success.
bool isText(IMetaTreeApi& store, metaTreePtrT node, std::u16string& out) {
  int32_t yes = 0;
  std::string value;
  if (!node || store.isString(node, &yes) != 0 || !yes || store.getStringText(node, &value) != 0)
    return false;
  out = wide(value);
  return true;
}
// Accepts a number only if it has no fraction and fits an int: 3.0 gives 3, while 3.5 fails
// because its floor is 3. The range must be tested before the cast, since converting a double that
// does not fit is undefined. The bound is symmetric, so -2147483648 is refused too.
bool isWhole(IMetaTreeApi& store, metaTreePtrT node, int& out) {
  int32_t yes = 0;
  double number = 0;
  if (!node || store.isNumber(node, &yes) != 0 || !yes || store.getNumber(node, &number) != 0 ||
      !std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 2147483647.0)
    return false;
  out = static_cast<int>(number);
  return true;
}
// VALUE(type member) and PREVIOUS(type member).
bool readValue(IMetaTreeApi& store, metaTreePtrT element, parameterValueS& out, bool noteIds = false) {
  const metaTreePtrT type = firstOf(store, element);
  const metaTreePtrT member = nextOf(store, type);
  // Exactly two children are allowed, a type and a member; a third one fails. On failure out may
  // already hold the type, so callers must drop it.
  if (!isWhole(store, type, out.type) ||
      !(knownType(out.type) || (noteIds && out.type == PRO_PARAM_NOTE_ID)) || !member ||
      nextOf(store, member))
    return false;
  // The length limit matches the toolkit's line with its terminator, so that recordOf can later
  // hand the string out whole.
  if (out.type == PRO_PARAM_STRING)
    return isText(store, member, out.s) && out.s.size() < std::size(ProLine{});
  if (out.type == PRO_PARAM_DOUBLE) {
    int32_t yes = 0;
    return store.isNumber(member, &yes) == 0 && yes && store.getNumber(member, &out.d) == 0 &&
           std::isfinite(out.d);
  }
  // Integers, booleans and note ids share the integer member, and only booleans are narrowed to 0
  // or 1.
  return isWhole(store, member, out.i) && (out.type != PRO_PARAM_BOOLEAN || out.i == 0 || out.i == 1);
}
template <class Make>
bool appendNode(IMetaTreeApi& store, metaTreePtrT parent, Make make) {
  // Until appendChild succeeds the new node belongs to this function, so a failed append releases
  // it here; otherwise it would leak.
  metaTreePtrT node = nullptr;
  if (make(&node) != 0 || !node) return false;
  if (store.appendChild(node, parent) == 0) return true;
  (void)store.releaseNode(node);
  return false;
}
bool appendInteger(IMetaTreeApi& store, metaTreePtrT parent, int value) {
  return appendNode(store, parent, [&](metaTreePtrT* node) { return store.newIntNode(value, node); });
}
bool writeValue(IMetaTreeApi& store, metaTreePtrT parent, const char* key, const parameterValueS& value) {
  // Writes the two children in the order readValue expects, the type first and then the member it
  // selects.
  metaTreePtrT element = nullptr;
  if (store.createChild(parent, key, -1, &element) != 0 || !appendInteger(store, element, value.type))
    return false;
  if (value.type == PRO_PARAM_STRING)
    return appendNode(store, element,
                      [&](metaTreePtrT* node) { return store.newStringNode(utf8(value.s), node); });
  if (value.type == PRO_PARAM_DOUBLE)
    return appendNode(store, element, [&](metaTreePtrT* node) { return store.newDoubleNode(value.d, node); });
  return appendInteger(store, element, value.i);
}

}  // namespace

// Takes the run of PARAMETER siblings and leaves field on the first element after them. The
// parameters gather in a local list that replaces the model's only at the end, so a fault leaves
// the model's list as it was, with field on the faulty element. No PARAMETER at all is valid and
// empties the list.
bool readParameters(IMetaTreeApi& store, metaTreePtrT& field, proMdlS& model, std::string& error) {
  std::vector<parameterS> read;
  for (; field && keyOf(store, field) == "PARAMETER"; field = nextOf(store, field)) {
    parameterS parameter;
    metaTreePtrT part = firstOf(store, field);
    // A missing or different first element becomes null here, which isWhole then refuses, so one
    // message covers these cases.
    const metaTreePtrT ownerType = part && keyOf(store, part) == "OWNER" ? firstOf(store, part) : nullptr;
    if (!isWhole(store, ownerType, parameter.ownerType) ||
        !isWhole(store, nextOf(store, ownerType), parameter.ownerId) ||
        nextOf(store, nextOf(store, ownerType)))
      return (error = "PARAMETER: OWNER holds an item type and an id"), false;
    part = nextOf(store, part);
    if (!part || keyOf(store, part) != "NAME" || !isText(store, firstOf(store, part), parameter.name) ||
        !isName(parameter.name) || nextOf(store, firstOf(store, part)))
      return (error = "PARAMETER: NAME holds a name"), false;
    part = nextOf(store, part);
    if (!part || keyOf(store, part) != "VALUE" || !readValue(store, part, parameter.value))
      return (error = "PARAMETER: VALUE holds a type (50 to 53) and its value"), false;
    part = nextOf(store, part);
    // The optional parts are accepted in one order only. With DESIGNATED ahead of PREVIOUS, this
    // test is skipped, DESIGNATED is taken, and PREVIOUS is then reported as an unknown element.
    if (part && keyOf(store, part) == "PREVIOUS") {
      if (!readValue(store, part, parameter.previous))
        return (error = "PARAMETER: PREVIOUS holds a type (50 to 53) and its value"), false;
      parameter.hasPrevious = true;
      part = nextOf(store, part);
    }
    // Presence alone is the flag. A DESIGNATED with a child is not taken here and ends in the
    // unknown element error below.
    if (part && keyOf(store, part) == "DESIGNATED" && !firstOf(store, part)) {
      parameter.designated = true;
      part = nextOf(store, part);
    }
    if (part) return (error = "PARAMETER: unknown element " + keyOf(store, part)), false;
    // parameterOf returns the first match, so a second entry with the same owner and name could
    // never be reached.
    for (const parameterS& known : read)
      if (known.ownerType == parameter.ownerType && known.ownerId == parameter.ownerId &&
          sameText(known.name, parameter.name))
        return (error = "PARAMETER: " + utf8(parameter.name) + " is given twice for one item"), false;
    read.push_back(std::move(parameter));
  }
  model.parameters = std::move(read);
  return true;
}

// Clears the model's table first, so a missing FAMTABLE is no error and simply means an empty
// table; a faulty one leaves it empty as well. Field moves on only when a table was read
// completely.
bool readFamtable(IMetaTreeApi& store, metaTreePtrT& field, proMdlS& model, std::string& error) {
  model.famtable = {};
  if (!field || keyOf(store, field) != "FAMTABLE") return true;
  famtableS table;
  const auto named = [&](const std::vector<std::u16string>& names, const std::u16string& name) {
    for (const std::u16string& known : names)
      if (sameText(known, name)) return true;
    return false;
  };
  std::vector<std::u16string> columnNames, instanceNames;
  for (metaTreePtrT part = firstOf(store, field); part; part = nextOf(store, part)) {
    const std::string key = keyOf(store, part);
    const metaTreePtrT first = firstOf(store, part);
    // Columns must all come before the first row, because each row is checked against the column
    // count when it is read. A later COLUMN falls through to the misplaced element error.
    if (key == "COLUMN" && table.instances.empty()) {
      famColumnS column;
      if (!isWhole(store, first, column.type) || !isText(store, nextOf(store, first), column.name) ||
          !isName(column.name) || nextOf(store, nextOf(store, first)) || named(columnNames, column.name))
        return (error = "FAMTABLE: COLUMN holds a type and a name of its own"), false;
      // The name is noted before the move below, which may leave column.name empty.
      columnNames.push_back(column.name);
      table.columns.push_back(std::move(column));
    } else if (key == "INSTANCE") {
      famInstanceS instance;
      // Rows are told apart by their exact names, as the toolkit's instance records are.
      if (!isText(store, first, instance.name) || !isName(instance.name) ||
          std::find(instanceNames.begin(), instanceNames.end(), instance.name) != instanceNames.end())
        return (error = "FAMTABLE: INSTANCE starts with a name of its own"), false;
      // The cells are the siblings after the name. Passing true lets a cell hold a note id, which
      // a parameter's VALUE may not.
      for (metaTreePtrT value = nextOf(store, first); value; value = nextOf(store, value)) {
        parameterValueS read;
        if (keyOf(store, value) != "VALUE" || !readValue(store, value, read, true))
          return (error = "FAMTABLE: a VALUE holds a type (50 to 54) and its value"), false;
        instance.values.push_back(std::move(read));
      }
      // Cells belong to columns by position alone, so with two columns a row of one or three
      // values is refused.
      if (instance.values.size() != table.columns.size())
        return (error = "FAMTABLE: INSTANCE holds one VALUE per column"), false;
      instanceNames.push_back(instance.name);
      table.instances.push_back(std::move(instance));
    } else {
      return (error = "FAMTABLE: unknown or misplaced element " + key), false;
    }
  }
  model.famtable = std::move(table);
  field = nextOf(store, field);
  return true;
}

bool writeFamtable(IMetaTreeApi& store, metaTreePtrT element, const proMdlS& model) {
  const famtableS& table = model.famtable;
  // An empty table writes no element, which readFamtable takes back as an empty table.
  if (table.columns.empty() && table.instances.empty()) return true;
  metaTreePtrT made = nullptr;
  // After the first failure good short-circuits every later store call, so the null handles below
  // are never used as parents. Nothing is undone: on false the elements made so far stay in the
  // tree.
  bool good = store.createChild(element, "FAMTABLE", -1, &made) == 0;
  for (const famColumnS& column : table.columns) {
    metaTreePtrT part = nullptr;
    good = good && store.createChild(made, "COLUMN", -1, &part) == 0 &&
           appendInteger(store, part, column.type) && appendNode(store, part, [&](metaTreePtrT* node) {
             return store.newStringNode(utf8(column.name), node);
           });
  }
  for (const famInstanceS& instance : table.instances) {
    metaTreePtrT part = nullptr;
    good = good && store.createChild(made, "INSTANCE", -1, &part) == 0 &&
           appendNode(store, part,
                      [&](metaTreePtrT* node) { return store.newStringNode(utf8(instance.name), node); });
    for (const parameterValueS& value : instance.values)
      good = good && writeValue(store, part, "VALUE", value);
  }
  return good;
}

bool writeParameters(IMetaTreeApi& store, metaTreePtrT element, const proMdlS& model) {
  bool good = true;
  for (const parameterS& parameter : model.parameters) {
    metaTreePtrT made = nullptr, owner = nullptr, name = nullptr, designated = nullptr;
    // The chain follows the order readParameters insists on: OWNER, NAME, VALUE, then PREVIOUS and
    // DESIGNATED only where they apply.
    good = good && store.createChild(element, "PARAMETER", -1, &made) == 0 &&
           store.createChild(made, "OWNER", -1, &owner) == 0 &&
           appendInteger(store, owner, parameter.ownerType) &&
           appendInteger(store, owner, parameter.ownerId) &&
           store.createChild(made, "NAME", -1, &name) == 0 &&
           appendNode(store, name,
                      [&](metaTreePtrT* node) { return store.newStringNode(utf8(parameter.name), node); }) &&
           writeValue(store, made, "VALUE", parameter.value) &&
           (!parameter.hasPrevious || writeValue(store, made, "PREVIOUS", parameter.previous)) &&
           (!parameter.designated || store.createChild(made, "DESIGNATED", -1, &designated) == 0);
  }
  return good;
}

}  // namespace proe

using proe::standinC;

ProError ProParameterInit(const ProModelitem* owner, const char16_t* name, ProParameter* p_param) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  return standin.call("ProParameterInit", standin.item(owner) + ", " + standin.text(given),
                      [&](std::string&) -> ProError {
                        proMdlS* model = proe::ownerModel(owner);
                        if (!model || !p_param || !proe::isName(given)) return PRO_TK_BAD_INPUTS;
                        // owner can be dereferenced here because ownerModel gives no model for a
                        // null one.
                        const proe::parameterS* found = proe::parameterOf(*model, *owner, given);
                        if (!found) return PRO_TK_E_NOT_FOUND;
                        p_param->owner = *owner;
                        // Hands back the stored spelling of the name, not the caller's, in case
                        // sameText matched two that differ.
                        return proe::copyOut(found->name, p_param->id, std::size(ProName{}));
                      });
}

ProError ProParameterCreate(const ProModelitem* owner, const char16_t* name, const ProParamvalue* value,
                            ProParameter* p_param) {
  standinC& standin = standinC::get();
  const std::u16string given = proe::wideArgument(name);
  // Converted before the call because the journal text needs it. The empty value used for a null
  // argument is never stored, since the body refuses null.
  const proe::parameterValueS content = value ? proe::valueOf(*value) : proe::parameterValueS{};
  return standin.call(
      "ProParameterCreate",
      standin.item(owner) + ", " + standin.text(given) + ", " + (value ? proe::valueText(content) : "NULL"),
      [&](std::string&) -> ProError {
        proMdlS* model = proe::ownerModel(owner);
        // An existing parameter of that name is refused, not overwritten; ProParameterValueSet
        // changes it instead. The null tests come first because the lookup dereferences owner.
        if (!model || !p_param || !value || !proe::isName(given) || !proe::knownType(content.type) ||
            !proe::finiteValue(content) || proe::parameterOf(*model, *owner, given))
          return PRO_TK_BAD_INPUTS;
        proe::parameterS made;
        made.ownerType = owner->type;
        // Parameters of the model itself are stored with id -1, whatever id the record carried;
        // ownedBy ignores the id for them.
        made.ownerId = owner->type == model->type ? -1 : owner->id;
        made.name = given;
        made.value = content;
        model->parameters.push_back(made);
        p_param->owner = *owner;
        return proe::copyOut(given, p_param->id, std::size(ProName{}));
      });
}

ProError ProParameterValueGet(const ProParameter* param, ProParamvalue* p_value) {
  return proe::onParameter("ProParameterValueGet", param, "",
                           [&](proe::parameterS& parameter, std::string& outputs) -> ProError {
                             // Tested only after the lookup, so a null output and a record that
                             // names nothing give the same error.
                             if (!p_value) return PRO_TK_BAD_INPUTS;
                             *p_value = proe::recordOf(parameter.value);
                             outputs = "-> " + proe::valueText(parameter.value);
                             return PRO_TK_NO_ERROR;
                           });
}

ProError ProParameterValueSet(const ProParameter* param, const ProParamvalue* value) {
  const proe::parameterValueS content = value ? proe::valueOf(*value) : proe::parameterValueS{};
  return proe::onParameter("ProParameterValueSet", param, ", " + (value ? proe::valueText(content) : "NULL"),
                           [&](proe::parameterS& parameter, std::string&) -> ProError {
                             // The new type need not match the old one: a double may be replaced
                             // by a string.
                             if (!value || !proe::knownType(content.type) || !proe::finiteValue(content))
                               return PRO_TK_BAD_INPUTS;
                             // The old value must be saved before it is overwritten. Just one step
                             // is kept: setting 2 and then 3 on a parameter holding 1 leaves 2 as
                             // the previous value, and 1 is gone.
                             parameter.previous = parameter.value;
                             parameter.hasPrevious = true;
                             parameter.value = content;
                             return PRO_TK_NO_ERROR;
                           });
}

ProError ProParameterValueReset(const ProParameter* param) {
  return proe::onParameter("ProParameterValueReset", param, "",
                           [&](proe::parameterS& parameter, std::string&) -> ProError {
                             // A reset uses up the saved value, so a second reset without a set in
                             // between returns PRO_TK_E_NOT_FOUND.
                             if (!parameter.hasPrevious) return PRO_TK_E_NOT_FOUND;
                             parameter.value = parameter.previous;
                             parameter.hasPrevious = false;
                             return PRO_TK_NO_ERROR;
                           });
}

ProError ProParameterVisit(const ProModelitem* owner, ProParameterFilter filter, ProParameterAction action,
                           ProAppData data) {
  standinC& standin = standinC::get();
  return standin.call("ProParameterVisit", standin.item(owner), [&](std::string&) -> ProError {
    proMdlS* model = proe::ownerModel(owner);
    if (!model || !action) return PRO_TK_BAD_INPUTS;
    // The names first: an action may create or remove parameters.
    std::vector<std::u16string> names;
    for (const proe::parameterS& parameter : model->parameters)
      if (proe::ownedBy(parameter, *model, *owner)) names.push_back(parameter.name);
    // Means that the owner has no parameters. When the filter skips every one of them, the visit
    // still ends with PRO_TK_NO_ERROR.
    if (names.empty()) return PRO_TK_E_NOT_FOUND;
    for (const std::u16string& name : names) {
      // Skips a name that an earlier action removed. Parameters created during the visit are not
      // in the list of names and are not visited.
      if (!proe::parameterOf(*model, *owner, name)) continue;
      ProParameter record{};
      record.owner = *owner;
      (void)proe::copyOut(name, record.id, std::size(ProName{}));
      // Without a filter each parameter counts as accepted. PRO_TK_CONTINUE from the filter skips
      // one parameter; any other error ends the visit and becomes its result, as does an error
      // from the action.
      const ProError filtered = filter ? filter(&record, data) : PRO_TK_NO_ERROR;
      if (filtered == PRO_TK_CONTINUE) continue;
      if (filtered != PRO_TK_NO_ERROR) return filtered;
      const ProError acted = action(&record, filtered, data);
      if (acted != PRO_TK_NO_ERROR) return acted;
    }
    return PRO_TK_NO_ERROR;
  });
}

ProError ProParameterDesignationVerify(const ProParameter* param, ProBoolean* p_designated) {
  return proe::onParameter("ProParameterDesignationVerify", param, "",
                           [&](proe::parameterS& parameter, std::string& outputs) -> ProError {
                             if (!p_designated) return PRO_TK_BAD_INPUTS;
                             *p_designated = parameter.designated ? PRO_B_TRUE : PRO_B_FALSE;
                             outputs = parameter.designated ? "-> 1" : "-> 0";
                             return PRO_TK_NO_ERROR;
                           });
}

ProError ProParameterDesignationAdd(const ProParameter* param) {
  return proe::onParameter("ProParameterDesignationAdd", param, "",
                           [&](proe::parameterS& parameter, std::string&) -> ProError {
                             // Setting the flag again changes nothing and still succeeds, as does
                             // removing a designation that is not there.
                             parameter.designated = true;
                             return PRO_TK_NO_ERROR;
                           });
}

ProError ProParameterDesignationRemove(const ProParameter* param) {
  return proe::onParameter("ProParameterDesignationRemove", param, "",
                           [&](proe::parameterS& parameter, std::string&) -> ProError {
                             parameter.designated = false;
                             return PRO_TK_NO_ERROR;
                           });
}
