// The application's members a caller that starts SolidWorks uses: its visibility, which is also
// read to learn whether the application still answers, and the user's control of it.
#include <vector>

#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "swInterfaces.h"

namespace swstandin {

using cadauto::autoCallC;
using cadauto::autoMemberS;

namespace {

// A flag of the application's bag: false when never set.
autoMemberS flagReader(std::u16string_view method, const char* bag) {
  return slotMember(ISwApplication::iid, method, {}, 0, [bag](autoCallC& call) {
    const _variant_t value = call.object().property(bag);
    call.setResult(_variant_t(value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE));
    return S_OK;
  });
}

autoMemberS flagWriter(std::u16string_view method, const char* bag) {
  return slotMember(ISwApplication::iid, method, {VT_BOOL}, 1, [bag](autoCallC& call) {
    call.object().setProperty(bag, _variant_t(call.argument(0)));
    return S_OK;
  });
}

}  // namespace

std::vector<autoMemberS> launchApplicationMembers() {
  return {flagReader(u"GetVisible", "Visible"), flagWriter(u"SetVisible", "Visible"),
          flagWriter(u"SetUserControl", "UserControl")};
}

}  // namespace swstandin
