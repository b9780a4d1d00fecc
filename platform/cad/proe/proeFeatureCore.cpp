// Features of a model in session: the type query and the control that makes them.
#include <string>

#include "cad/proe/proeFeatureCore.h"
#include "cad/proe/proeStandin.h"

namespace {

using proe::standinC;

// The feature of the record in its live owner; null when there is none.
const proFeatureS* featureOf(const standinC& standin, const ProFeature* feature) {
  if (!feature || feature->type != PRO_FEATURE) return nullptr;
  const proMdlS* owner = standin.live(feature->owner);
  if (!owner) return nullptr;
  // The returned pointer leads into the features vector, so it holds only until addFeature pushes
  // the next one.
  for (const proFeatureS& candidate : owner->features) {
    if (candidate.id == feature->id) return &candidate;
  }
  return nullptr;
}

ProError addFeature(ProMdl model, ProFeattype type, ProFeature* p_feature) {
  standinC& standin = standinC::get();
  // The lock covers the lookup, the choice of the id and the push, so for others that take it they
  // are one step.
  std::lock_guard guard(standin.lock());
  proMdlS* owner = standin.live(model);
  if (!owner || !p_feature) return PRO_TK_BAD_INPUTS;
  // The new id is one above the last feature's: 1 in an empty model, 5 when the last is 4. This
  // keeps ids rising and unique as long as features are only appended.
  const int id = owner->features.empty() ? 1 : owner->features.back().id + 1;
  owner->features.push_back({id, type});
  *p_feature = {PRO_FEATURE, id, model};
  return PRO_TK_NO_ERROR;
}

}  // namespace

ProError ProFeatureTypeGet(const ProFeature* feature, ProFeattype* p_type) {
  standinC& standin = standinC::get();
  const std::string arguments =
      feature ? standin.model(feature->owner) + ", " + std::to_string(feature->id) : std::string("NULL");
  return standin.call("ProFeatureTypeGet", arguments, [&](std::string& outputs) -> ProError {
    const proFeatureS* found = featureOf(standin, feature);
    if (!found || !p_type) return PRO_TK_BAD_INPUTS;
    *p_type = found->type;
    outputs = "-> " + std::to_string(found->type);
    return PRO_TK_NO_ERROR;
  });
}

const proeFeatureControlS* quilProeFeatureControl() {
  // The table is built on the first call and lives until the program ends, so callers may keep the
  // pointer.
  static const proeFeatureControlS table{&addFeature};
  return &table;
}
