// The SolidWorks stand-in's editing of a component inside its assembly: the assembly's ray
// selection meeting its components' faces, and the editing of the selected component in context.
// The members are listed in MEMBERS.md ("Editing in context").

#include <array>
#include <cmath>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

using cadauto::autoCallC;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

bool selectComponentFaceByRay(autoObjectC& assembly, const std::array<double, 3>& origin,
                              const std::array<double, 3>& direction, double radius) {
  autoObjectC* bestFace = nullptr;
  autoObjectC* bestComponent = nullptr;
  double nearest = HUGE_VAL;
  for (autoObjectC* component : itemsOf(assembly.child("components"))) {
    autoObjectC* shown = componentShownDocument(*component);
    if (!shown) continue;
    // A rigid transform keeps distances along the ray.
    const std::array<double, 3> from = intoComponentSpace(*component, origin, true);
    const std::array<double, 3> along = intoComponentSpace(*component, direction, false);
    for (autoObjectC* body : itemsOf(shown->child("bodies")))
      for (autoObjectC* face : itemsOf(body->child("faces"))) {
        const std::vector<double> hits = faceRayHits(*face, from, along, radius);
        if (hits.empty() || !(hits.front() < nearest)) continue;
        nearest = hits.front();
        bestFace = face;
        bestComponent = component;
      }
  }
  if (!bestFace) return false;
  const std::array<double, 3> at{origin[0] + nearest * direction[0], origin[1] + nearest * direction[1],
                                 origin[2] + nearest * direction[2]};
  selectAsPick(assembly, *bestFace, bestComponent, at, 2, true);
  return true;
}

std::vector<autoMemberS> inContextAssemblyMembers() {
  return cadauto::members(
      // The component of the first selected pick is edited in context: bag `InContext` its name,
      // answers 1; without a selected component nothing changes and it answers 0. The two flags
      // are not looked at.
      slotMember(ISwAssemblyDoc::iid, u"EditPartInContext", {VT_I4, VT_I4}, 2, [](autoCallC& call) {
        autoObjectC& assembly = call.object();
        const std::vector<std::u16string> entries = selectionEntries(*assembly.child("selection"));
        autoObjectC* component = nullptr;
        if (!entries.empty()) component = selectedComponentOf(assembly, entries.front());
        if (component) assembly.setProperty("InContext", component->property("Name"));
        call.setResult(_variant_t(component ? 1L : 0L));
        return S_OK;
      }));
}

}  // namespace swstandin
