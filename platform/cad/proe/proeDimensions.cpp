// The symbols and values of dimensions, and the dimensions of a placed UDF group (TOOLKIT.md,
// "Dimension symbols and values"): a dimension is a geometry item of type 10 or 11 whose name is
// its symbol and whose VALUE its model file gives.
#include <algorithm>
#include <cmath>

#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

// Restricts a handle to parts and assemblies; a live model of another type gives null, just like
// one that is not live.
proMdlS* liveSolid(ProMdl handle) {
  proMdlS* model = standinC::get().live(handle);
  return model && (model->type == PRO_MDL_PART || model->type == PRO_MDL_ASSEMBLY) ? model : nullptr;
}

// The dimension item a record names; null for a record that names none.
geomitemS* dimensionOf(const ProDimension* record, featureS** feature = nullptr) {
  // The type is tested first, so a record of another kind cannot reach an item that shares its id.
  if (!record || (record->type != PRO_DIMENSION && record->type != PRO_REF_DIMENSION)) return nullptr;
  proMdlS* model = liveSolid(record->owner);
  // feature is filled only when the item is found, so callers test the result before reading it.
  return model ? geomitemIn(*model, record->type, record->id, feature) : nullptr;
}

// The group a record names; null for a record that names none.
groupS* groupOf(const ProGroup* record, proMdlS** model) {
  *model = record && record->type == PRO_GROUP ? liveSolid(record->owner) : nullptr;
  // From here on model is set even if the group is not found; the returned pointer is what tells
  // success.
  if (!*model) return nullptr;
  for (groupS& group : (*model)->solid.groups)
    if (group.id == record->id) return &group;
  return nullptr;
}

bool isMember(const groupS& group, int featureId) {
  return std::find(group.members.begin(), group.members.end(), featureId) != group.members.end();
}

// The dimensions of the group's member features, in feature order.
std::vector<ProDimension> dimensionsOf(proMdlS& model, const groupS& group) {
  // The order follows the model's feature list and not the group's member list. The records hold
  // ids and the owner, so they do not depend on where the items are stored.
  std::vector<ProDimension> found;
  for (const featureS& feature : model.solid.features)
    if (isMember(group, feature.id))
      for (const geomitemS& item : feature.geometry)
        if (item.type == PRO_DIMENSION || item.type == PRO_REF_DIMENSION)
          found.push_back({item.type, item.id, &model});
  return found;
}

}  // namespace

}  // namespace proe

using proe::standinC;

// Gives the item's name as the symbol. A record that names no dimension is PRO_TK_BAD_INPUTS, a
// dimension without a name is PRO_TK_E_NOT_FOUND.
ProError ProDimensionSymbolGet(ProDimension* dimension, ProName symbol) {
  standinC& standin = standinC::get();
  return standin.call("ProDimensionSymbolGet", standin.item(dimension),
                      [&](std::string& outputs) -> ProError {
                        const proe::geomitemS* item = proe::dimensionOf(dimension);
                        if (!item || !symbol) return PRO_TK_BAD_INPUTS;
                        if (item->name.empty()) return PRO_TK_E_NOT_FOUND;
                        outputs = "-> " + standin.text(item->name);
                        // symbol has decayed to a pointer as a parameter, so the room is taken
                        // from the type ProName and not from the argument.
                        return proe::copyOut(item->name, symbol, std::size(ProName{}));
                      });
}

ProError ProDimensionValueGet(ProDimension* dimension, double* value) {
  standinC& standin = standinC::get();
  return standin.call("ProDimensionValueGet", standin.item(dimension), [&](std::string& outputs) -> ProError {
    const proe::geomitemS* item = proe::dimensionOf(dimension);
    if (!item || !value) return PRO_TK_BAD_INPUTS;
    // A separate flag tells a missing value from a value of 0.
    if (!item->hasValue) return PRO_TK_E_NOT_FOUND;
    *value = item->value;
    outputs = "-> " + proe::numberText(item->value);
    return PRO_TK_NO_ERROR;
  });
}

// Stores the value on the item and sets its flag, so a later get succeeds even where there was no
// value before. Nothing else is touched here: the feature's shapes stay as they are.
ProError ProDimensionValueSet(ProDimension* dimension, double value) {
  standinC& standin = standinC::get();
  return standin.call("ProDimensionValueSet", standin.item(dimension) + ", " + proe::numberText(value),
                      [&](std::string&) -> ProError {
                        proe::geomitemS* item = proe::dimensionOf(dimension);
                        // NaN and infinities are turned away before anything is written.
                        if (!item || !std::isfinite(value)) return PRO_TK_BAD_INPUTS;
                        item->hasValue = true;
                        item->value = value;
                        return PRO_TK_NO_ERROR;
                      });
}

// Collects the dimensions of the group's member features into an array for the caller. With none
// found it returns PRO_TK_E_NOT_FOUND and leaves p_dimensions as it was.
ProError ProUdfDimensionsCollect(ProGroup* group, ProDimension** p_dimensions) {
  standinC& standin = standinC::get();
  return standin.call("ProUdfDimensionsCollect", standin.item(group), [&](std::string& outputs) -> ProError {
    proMdlS* model = nullptr;
    const proe::groupS* found = proe::groupOf(group, &model);
    if (!found || !p_dimensions) return PRO_TK_BAD_INPUTS;
    const std::vector<ProDimension> dimensions = proe::dimensionsOf(*model, *found);
    if (dimensions.empty()) return PRO_TK_E_NOT_FOUND;
    outputs = "-> " + std::to_string(dimensions.size());
    return proe::arrayOf(dimensions, p_dimensions);
  });
}

// Gives the same name as ProDimensionSymbolGet, but only for a dimension whose feature belongs to
// the group.
ProError ProUdfDimensionNameGet(ProGroup* group, ProDimension* dimension, ProName name) {
  standinC& standin = standinC::get();
  return standin.call("ProUdfDimensionNameGet", standin.item(group) + ", " + standin.item(dimension),
                      [&](std::string& outputs) -> ProError {
                        proMdlS* model = nullptr;
                        const proe::groupS* found = proe::groupOf(group, &model);
                        proe::featureS* feature = nullptr;
                        const proe::geomitemS* item = proe::dimensionOf(dimension, &feature);
                        // The order of the tests matters: found and item being set imply that
                        // group, dimension and feature can be read. The owners are compared
                        // because feature ids are looked up per model, so the same id elsewhere
                        // could pass for a member.
                        if (!found || !item || !name || dimension->owner != group->owner ||
                            !proe::isMember(*found, feature->id))
                          return PRO_TK_BAD_INPUTS;
                        if (item->name.empty()) return PRO_TK_E_NOT_FOUND;
                        outputs = "-> " + standin.text(item->name);
                        return proe::copyOut(item->name, name, std::size(ProName{}));
                      });
}
