// The SolidWorks stand-in's members for building an assembly: a new assembly without a template,
// the insertion of components that refuses what cannot be inserted, fixing and floating the
// selected components, their configuration properties (the bill-of-materials flag), the
// component's own name, and the component form's fields of these states. The members are listed
// in MEMBERS.md ("Assembly builds").

#include <filesystem>
#include <string>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoFieldS;
using cadauto::autoMemberS;

// Sets the property of every selected component to the value.
void setOnSelected(autoCallC& call, const char* property, long value) {
  for (cadauto::autoObjectC* component : selectedComponents(call.object()))
    component->setProperty(property, _variant_t(value));
}

}  // namespace

autoMemberS assemblyBuildApplicationMember() {
  // An assembly from the template folder's "assembly.asmdot".
  return slotMember(ISwApplication::iid, u"NewAssembly", {}, 0, [](autoCallC& call) {
    call.setResult(documentFromTemplateFile(
        call.object(), (std::filesystem::path(templateFolder()) / "assembly.asmdot").string()));
    return S_OK;
  });
}

std::vector<autoMemberS> assemblyBuildMembers() {
  const IID& assembly = ISwAssemblyDoc::iid;
  return cadauto::members(
      slotMember(assembly, u"FixComponent", {}, 0,
                 [](autoCallC& call) {
                   setOnSelected(call, "Fixed", 1);
                   return S_OK;
                 }),
      slotMember(assembly, u"UnfixComponent", {}, 0,
                 [](autoCallC& call) {
                   setOnSelected(call, "Fixed", 0);
                   return S_OK;
                 }),
      slotMember(assembly, u"AddComponents4", {VT_VARIANT, VT_VARIANT}, 2,
                 [](autoCallC& call) { return addComponentsCall(call, true); }),
      // Only the bill-of-materials flag is kept (EXCLUDEFROMBOM 1 or 0); the other values are
      // taken and not used. True when a component is selected.
      slotMember(assembly, u"SetComponentProperties", {VT_I4, VT_I4, VT_BOOL, VT_BOOL, VT_BSTR, VT_BOOL}, 6,
                 [](autoCallC& call) {
                   const bool any = !selectedComponents(call.object()).empty();
                   setOnSelected(call, "ExcludeFromBom", call.argument(5).boolVal != VARIANT_FALSE ? 1 : 0);
                   call.setResult(_variant_t(any));
                   return S_OK;
                 }));
}

autoMemberS componentNameMember() {
  return slotMember(ISwComponent::iid, u"GetName", {}, 0, [](autoCallC& call) {
    call.setResult(call.object().property("Name"));
    return S_OK;
  });
}

std::vector<autoFieldS> assemblyBuildComponentFields() {
  return {
      {.kind = autoFieldS::property, .key = "FIXED", .name = "Fixed", .optional = true},
      {.kind = autoFieldS::property, .key = "EXCLUDEFROMBOM", .name = "ExcludeFromBom", .optional = true}};
}

}  // namespace swstandin
