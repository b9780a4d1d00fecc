// The SolidWorks stand-in's members for the mates builder: an assembly's components as an array,
// its components as "Reference" features of the older document interface's feature walk, mates of
// both argument forms (distance and angle) with their flag and feature state, a component's fixed
// state, solving state code and transform put, the selection reset and the deletion with an
// option. What a mate does to the components is set by the control's placement rules. The members
// are listed in MEMBERS.md ("Mates of the mates builder").

#include <mutex>
#include <string>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

// The solving state a component reports when no placement rule of the last mate names it.
constexpr long solvedState = 2;

struct placementRuleS {
  long call = 0;
  std::string component;
  std::vector<double> transform;
  long state = solvedState;
};
struct placementRulesS {
  std::vector<placementRuleS> rules;
  long calls = 0;
};
placementRulesS& placementRules() {
  static placementRulesS* held = new placementRulesS;
  return *held;
}

const autoClassS& referenceFeaturesClass() {
  static const autoClassS cls{.name = "SwReferenceFeatures"};
  return cls;
}

// The assembly's "Reference" features, one per component in component order (its name the
// component's, bag `Component` the component), made again when the components changed.
autoObjectC& referenceFeatures(autoObjectC& assembly) {
  autoObjectC* list = assembly.child("referenceFeatures");
  if (!list) list = assembly.addChild("referenceFeatures", referenceFeaturesClass());
  const std::vector<autoObjectC*> components = itemsOf(assembly.child("components"));
  bool current = list->count() == components.size();
  for (size_t k = 0; current && k < components.size(); ++k)
    current = objectOf(list->item(k + 1)->property("Component")) == components[k] &&
              text(list->item(k + 1)->property("Name")) == text(components[k]->property("Name"));
  if (current) return *list;
  while (list->count() > 0) (void)list->removeItem(list->item(1));
  for (autoObjectC* component : components) {
    autoObjectC* feature = list->addItem(featureItemClass());
    feature->setProperty("Name", component->property("Name"));
    feature->setProperty("TypeName", _variant_t(u"Reference"));
    feature->setProperty("Component", _variant_t(component->dispatch()));
  }
  return *list;
}

// The components of the list and, unless topOnly, those of the assemblies they show, depth first.
void collectComponents(const autoObjectC* list, bool topOnly, std::vector<autoObjectC*>& out) {
  for (autoObjectC* component : itemsOf(list)) {
    out.push_back(component);
    autoObjectC* shown = topOnly ? nullptr : componentShownDocument(*component);
    if (shown && shown != documentOf(component)) collectComponents(shown->child("components"), false, out);
  }
}

// The placement of the call-th mate: every component of the assembly reports the solving state 2,
// then each rule of the call moves its component (16 values) and sets its state.
void applyPlacementRules(autoObjectC& assembly, long number) {
  for (autoObjectC* component : itemsOf(assembly.child("components")))
    component->setProperty("SolveState", _variant_t(solvedState));
  for (const placementRuleS& rule : placementRules().rules) {
    if (rule.call != 0 && rule.call != number) continue;
    autoObjectC* component = rule.component.empty() ? nullptr : objectBelow(assembly, rule.component);
    if (!component) continue;
    if (rule.transform.size() == 16) component->setProperty("Transform", doubleArray(rule.transform));
    component->setProperty("SolveState", _variant_t(rule.state));
  }
}

}  // namespace

std::vector<autoMemberS> mateBuildDocumentMembers() {
  const IID& doc = ISwModelDoc::iid;
  return cadauto::members(
      slotMember(doc, u"ResetSelection", {}, 0,
                 [](autoCallC& call) {
                   call.object().child("selection")->setProperty("Selected", _variant_t(u""));
                   return S_OK;
                 }),
      // As DeleteSelection (951); the option is not looked at.
      slotMember(doc, u"DeleteSelectionWithOption", {VT_I4}, 1, [](autoCallC& call) {
        call.setResult(_variant_t(deleteSelectedFeatures(call.object())));
        return S_OK;
      }));
}

std::vector<autoMemberS> mateBuildAssemblyMembers() {
  const IID& assembly = ISwAssemblyDoc::iid;
  return cadauto::members(
      // With two entries selected a new "Mate" feature "Mate1", ... at the end of the features, its
      // PARAMETERS the code, option, flag (1 or 0) and the eight values; then the placement rules
      // of this call. With fewer or more entries: no mate, the null object. The status is 1 with a
      // mate, else 0.
      slotMember(
          assembly, u"AddMate3",
          {VT_I4, VT_I4, VT_BOOL, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_BYREF | VT_I4},
          11,
          [](autoCallC& call) {
            std::lock_guard<std::recursive_mutex> guard(control()->lock());
            autoObjectC& document = call.object();
            const long number = ++placementRules().calls;
            autoObjectC* mate = addSelectedMate(call, 8);
            if (!mate) return S_OK;
            cadauto::attachView<SwMateViewC>(*mate);
            applyPlacementRules(document, number);
            call.setOut(11, _variant_t(1L));
            call.setResult(mate);
            return S_OK;
          }),
      slotMember(assembly, u"GetComponents", {VT_BOOL}, 1,
                 [](autoCallC& call) {
                   std::vector<autoObjectC*> components;
                   collectComponents(call.object().child("components"),
                                     call.argument(0).boolVal != VARIANT_FALSE, components);
                   call.setResult(objectArray(components));
                   return S_OK;
                 }),
      // The older interface's feature walk: the first "Reference" feature; an assembly without
      // components answers its first feature.
      slotMember(ISwModelDocOlder::iid, u"FirstFeature", {}, 0, [](autoCallC& call) {
        autoObjectC& document = call.object();
        autoObjectC& references = referenceFeatures(document);
        call.setResult(references.count() > 0 ? references.item(1) : document.child("features")->item(1));
        return S_OK;
      }));
}

std::vector<autoMemberS> mateBuildComponentMembers() {
  const IID& component = ISwComponent::iid;
  return cadauto::members(
      // As SetTransform (1000).
      slotMember(component, u"PutTransform", {VT_VARIANT}, 1,
                 [](autoCallC& call) { return putComponentTransform(call.object(), call.argument(0)); }),
      slotMember(component, u"IsFixed", {}, 0,
                 [](autoCallC& call) {
                   const _variant_t fixed = call.object().property("Fixed");
                   call.setResult(_variant_t(fixed.vt == VT_I4 && fixed.lVal != 0));
                   return S_OK;
                 }),
      slotMember(component, u"GetSolveState", {}, 0, [](autoCallC& call) {
        const _variant_t state = call.object().property("SolveState");
        call.setResult(_variant_t(state.vt == VT_I4 ? state.lVal : solvedState));
        return S_OK;
      }));
}

std::vector<autoMemberS> mateBuildFeatureMembers() {
  const IID& feature = ISwFeature::iid;
  return cadauto::members(
      // Bag `State`; answers 1.
      slotMember(feature, u"SetFeatureState", {VT_I4}, 1,
                 [](autoCallC& call) {
                   call.object().setProperty("State", _variant_t(call.argument(0).lVal));
                   call.setResult(_variant_t(1L));
                   return S_OK;
                 }),
      slotMember(feature, u"GetReferencedComponent", {}, 0,
                 [](autoCallC& call) {
                   const _variant_t component = call.object().property("Component");
                   call.setResult(component.vt == VT_DISPATCH ? component
                                                              : _variant_t(static_cast<IDispatch*>(nullptr)));
                   return S_OK;
                 }),
      // The mate's flag: element 2 of its PARAMETERS.
      slotMember(ISwMate::iid, u"SetFlag", {VT_BOOL}, 1, [](autoCallC& call) {
        std::vector<double> parameters = cadauto::doublesOf(call.object().property("Parameters"));
        if (parameters.size() > 2) {
          parameters[2] = call.argument(0).boolVal != VARIANT_FALSE ? 1.0 : 0.0;
          call.object().setProperty("Parameters", doubleArray(parameters));
        }
        return S_OK;
      }));
}

void attachOlderDocument(autoObjectC& assembly) { cadauto::attachView<SwModelDocOlderViewC>(assembly); }

void addPlacementRule(long call, const std::string& component, const std::vector<double>& transform,
                      long state) {
  std::lock_guard<std::recursive_mutex> guard(control()->lock());
  placementRules().rules.push_back({call, component, transform, state});
}

void resetPlacementRules() {
  std::lock_guard<std::recursive_mutex> guard(control()->lock());
  placementRules() = placementRulesS{};
}

}  // namespace swstandin
