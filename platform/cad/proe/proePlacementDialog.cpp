// The interactive placement dialog of a component: the stand-in has no user, so the control says
// whether the user places the component (TOOLKIT.md, "Interactive placement").
#include <atomic>

#include "cad/proe/proeControl.h"
#include "cad/proe/proeStandin.h"

namespace proe {

namespace {

constexpr ProFeattype componentType = 1000;

// Whether the user places the component; a fresh session's user does.
std::atomic<bool>& userPlaces() {
  static std::atomic<bool> places{true};
  return places;
}

bool isComponent(const ProAsmcomp* record) {
  proMdlS* assembly = record && record->type == PRO_FEATURE ? standinC::get().live(record->owner) : nullptr;
  if (!assembly) return false;
  for (const featureS& feature : assembly->solid.features)
    if (feature.id == record->id) return feature.type == componentType;
  return false;
}

}  // namespace

void resetPlacementDialog() { userPlaces() = true; }
void setPlacementDialog(int32_t placed) { userPlaces() = placed != 0; }

}  // namespace proe

ProError ProAsmcompConstrRedefUI(ProAsmcomp* component) {
  proe::standinC& standin = proe::standinC::get();
  return standin.call("ProAsmcompConstrRedefUI", standin.item(component), [&](std::string& outputs) {
    if (!proe::isComponent(component)) return PRO_TK_BAD_INPUTS;
    const bool placed = proe::userPlaces();
    outputs = placed ? "-> placed" : "-> not placed";
    return placed ? PRO_TK_NO_ERROR : PRO_TK_USER_ABORT;
  });
}
