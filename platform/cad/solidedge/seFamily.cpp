// The family tables of the Solid Edge stand-in's documents (seViews.h): as yet a document is no
// family, so its part family and assembly family have no members.

#include "cad/solidedge/seFeatures.h"
#include "cad/solidedge/seViews.h"

namespace sestandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoKindE;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

// A count that answers 0.
autoMemberS none(DISPID id, std::u16string name) {
  return {id, std::move(name), autoKindE::get, {}, 0, [](autoCallC& call) {
            call.setResult(_variant_t(0L));
            return S_OK;
          }};
}

// A member that finds nothing at its index.
autoMemberS nothingAt(DISPID id, std::u16string name, autoKindE kind) {
  return {id, std::move(name), kind, {VT_I4}, 1, [](autoCallC&) { return DISP_E_BADINDEX; }};
}

// Part family members: 13 variable count, 5 member count, 14 variable(i), 0 member(j).
const autoClassS& partFamilyClass() {
  static const autoClassS cls = [] {
    autoClassS c;
    c.name = "PartFamilyMembers";
    c.add(none(13, u"VariableCount"));
    c.add(none(5, u"Count"));
    c.add(nothingAt(14, u"Variable", autoKindE::get));
    c.add(nothingAt(0, u"Item", autoKindE::method));
    return c;
  }();
  return cls;
}

// Assembly family members: 12 variable count, 3 member count, 0 member(i).
const autoClassS& assemblyFamilyClass() {
  static const autoClassS cls = [] {
    autoClassS c;
    c.name = "AssemblyFamilyMembers";
    c.add(none(12, u"VariableCount"));
    c.add(none(3, u"Count"));
    c.add(nothingAt(0, u"Item", autoKindE::method));
    return c;
  }();
  return cls;
}

// A getter of the child, made when first asked for.
autoMemberS familyGetter(DISPID id, std::u16string name, const char* child, const autoClassS& cls) {
  return {id, std::move(name), autoKindE::get, {}, 0, [child, &cls](autoCallC& call) {
            autoObjectC* held = call.object().child(child);
            call.setResult(held ? held : call.object().addChild(child, cls));
            return S_OK;
          }};
}

}  // namespace

void addFamilyMembers(std::vector<autoMemberS>& members) {
  members.push_back(familyGetter(24687, u"PartFamilyMembers", "partFamily", partFamilyClass()));
  members.push_back({24597, u"IsAssemblyFamily", autoKindE::get, {}, 0, [](autoCallC& call) {
                       call.setResult(_variant_t(false));
                       return S_OK;
                     }});
  members.push_back(familyGetter(24596, u"AssemblyFamilyMembers", "assemblyFamily", assemblyFamilyClass()));
}

}  // namespace sestandin
