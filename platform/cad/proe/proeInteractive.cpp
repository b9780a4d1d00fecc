// The calls of an interactive session: the user's selections from the control's queue, the group
// of a feature, the UDF a placed group came from, whether a model changed since it was saved, and
// the values of a configuration option given more than once (TOOLKIT.md, "Selections, groups of
// features and modifications").
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "cad/proe/proeStandin.h"
#include "cad/proe/proetoolkitData.h"
#include "cad/proe/proetoolkitInteractive.h"

namespace proe {

namespace {

// The session's selection side; the stand-in's lock guards it.
struct selectStateS {
  // Each answer the items the user selects, or none for a cancelled selection.
  std::deque<std::optional<std::vector<ProModelitem>>> answers;
  // The array of the last selection; the session's.
  ProSelection* handedOut = nullptr;
};

selectStateS& selectState() {
  static selectStateS state;
  return state;
}

void dropHandedOut(selectStateS& state) {
  if (state.handedOut) (void)arrayFree(state.handedOut);
  state.handedOut = nullptr;
}

// The live part or assembly of an item record, and its feature or group of the id.
proMdlS* solidOfItem(const ProModelitem* record) {
  proMdlS* model = record ? standinC::get().live(record->owner) : nullptr;
  return model && (model->type == PRO_MDL_PART || model->type == PRO_MDL_ASSEMBLY) ? model : nullptr;
}
featureS* featureWithId(proMdlS& model, int id) {
  for (featureS& feature : model.solid.features)
    if (feature.id == id) return &feature;
  return nullptr;
}

}  // namespace

void resetSelect() {
  selectStateS& state = selectState();
  // The selections themselves went with the session's handles.
  dropHandedOut(state);
  state.answers.clear();
}

void addSelectAnswer(const ProModelitem* items, int32_t count) {
  std::lock_guard guard(standinC::get().lock());
  if (!items) {
    selectState().answers.emplace_back(std::nullopt);
    return;
  }
  selectState().answers.emplace_back(std::vector<ProModelitem>(items, items + std::max(count, 0)));
}

void addOptionValue(const char* name, const char* value) {
  if (!name || !value) return;
  standinC& standin = standinC::get();
  std::lock_guard guard(standin.lock());
  standin.settings().options.emplace_back(wide(name), wide(value));
}

}  // namespace proe

using proe::standinC;

ProError ProSelect(const char* option, int max_count, ProSelection*, ProSelFunctions*, ProSelectionEnv,
                   ProSelAppAction, ProSelection** p_sel_array, int* p_n_sels) {
  standinC& standin = standinC::get();
  const std::string arguments =
      standin.text(proe::wide(option ? option : "")) + ", " + std::to_string(max_count);
  return standin.call("ProSelect", arguments, [&](std::string& outputs) -> ProError {
    if (!option || !p_sel_array || !p_n_sels || max_count < 1) return PRO_TK_BAD_INPUTS;
    proe::selectStateS& state = proe::selectState();
    if (state.answers.empty()) return PRO_TK_USER_ABORT;
    const std::optional<std::vector<ProModelitem>> answer = state.answers.front();
    state.answers.pop_front();
    if (!answer) return PRO_TK_USER_ABORT;
    // Items are handed out as queued, not checked against the option or the count.
    std::vector<ProSelection> made;
    for (const ProModelitem& item : *answer) {
      if (!standin.live(item.owner)) return PRO_TK_BAD_INPUTS;
      made.push_back(proe::newSelection(proe::selectionFor(item, nullptr)));
    }
    proe::dropHandedOut(state);
    ProSelection* array = nullptr;
    if (const ProError status = proe::arrayOf(made, &array)) return status;
    state.handedOut = array;
    *p_sel_array = array;
    *p_n_sels = static_cast<int>(made.size());
    outputs = "-> " + std::to_string(made.size());
    return PRO_TK_NO_ERROR;
  });
}

ProError ProFeatureGroupGet(const ProFeature* feature, ProGroup* p_group) {
  standinC& standin = standinC::get();
  return standin.call("ProFeatureGroupGet", standin.item(feature), [&](std::string& outputs) -> ProError {
    proMdlS* model = feature && feature->type == PRO_FEATURE ? proe::solidOfItem(feature) : nullptr;
    if (!model || !p_group || !proe::featureWithId(*model, feature->id)) return PRO_TK_BAD_INPUTS;
    for (const proe::groupS& group : model->solid.groups)
      for (const int member : group.members)
        if (member == feature->id) {
          *p_group = {PRO_GROUP, group.id, feature->owner};
          outputs = "-> " + std::to_string(group.id);
          return PRO_TK_NO_ERROR;
        }
    return PRO_TK_E_NOT_FOUND;
  });
}

ProError ProUdfNameGet(const ProGroup* group, ProName udf_name, ProName instance_name) {
  standinC& standin = standinC::get();
  return standin.call("ProUdfNameGet", standin.item(group), [&](std::string& outputs) -> ProError {
    proMdlS* model = group && group->type == PRO_GROUP ? proe::solidOfItem(group) : nullptr;
    if (!model || !udf_name || !instance_name) return PRO_TK_BAD_INPUTS;
    const proe::groupS* found = nullptr;
    for (const proe::groupS& one : model->solid.groups)
      if (one.id == group->id) found = &one;
    if (!found) return PRO_TK_BAD_INPUTS;
    // The group's features share the record of the placement that made them.
    const proe::featureS* first =
        found->members.empty() ? nullptr : proe::featureWithId(*model, found->members.front());
    if (!first || first->udf.file.empty()) return PRO_TK_E_NOT_FOUND;
    const std::u16string name = first->udf.file.substr(0, first->udf.file.find(u'.'));
    if (const ProError status = proe::copyOut(name, udf_name, std::size(ProName{}))) return status;
    if (const ProError status = proe::copyOut(first->udf.instance, instance_name, std::size(ProName{})))
      return status;
    outputs = "-> " + standin.text(name) + " " + standin.text(first->udf.instance);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProMdlModificationVerify(ProMdl model, ProBoolean* p_modified) {
  standinC& standin = standinC::get();
  return standin.call(
      "ProMdlModificationVerify", standin.model(model), [&](std::string& outputs) -> ProError {
        const proMdlS* found = standin.live(model);
        if (!found || !p_modified) return PRO_TK_BAD_INPUTS;
        IMetaTreeApi* store = standin.store();
        if (!store) return PRO_TK_GENERAL_ERROR;
        const bool modified = found->savedText.empty() || proe::modelText(*store, *found) != found->savedText;
        *p_modified = modified ? PRO_B_TRUE : PRO_B_FALSE;
        outputs = "-> " + std::to_string(*p_modified);
        return PRO_TK_NO_ERROR;
      });
}

ProError ProConfigoptArrayGet(const char16_t* option, ProPath** p_values) {
  standinC& standin = standinC::get();
  const std::u16string name = proe::wideArgument(option);
  return standin.call("ProConfigoptArrayGet", standin.text(name), [&](std::string& outputs) -> ProError {
    if (!p_values || name.empty() || name.size() >= std::size(ProName{})) return PRO_TK_BAD_INPUTS;
    struct pathS {
      ProPath path;
    };
    std::vector<pathS> values;
    for (const auto& [optionName, value] : standin.settings().options) {
      if (!proe::sameText(optionName, name)) continue;
      pathS made{};
      if (const ProError status = proe::copyOut(value, made.path, std::size(ProPath{}))) return status;
      values.push_back(made);
    }
    if (values.empty()) return PRO_TK_NOT_EXIST;
    pathS* array = nullptr;
    if (const ProError status = proe::arrayOf(values, &array)) return status;
    *p_values = reinterpret_cast<ProPath*>(array);
    outputs = "-> " + std::to_string(values.size());
    return PRO_TK_NO_ERROR;
  });
}
