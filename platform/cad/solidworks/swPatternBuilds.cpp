// The SolidWorks stand-in's members for the link's pattern builder: points of the active sketch,
// the reference axis from a selected plane, hiding selected sketches and reference geometry, the
// linear, circular and sketch-driven patterns of the selected features, and the definitions of
// linear and circular patterns with their instances to skip. The members are listed in MEMBERS.md
// ("Patterns").

#include <string>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

namespace {

// The selected objects of the document, in selection order (entries that name none left out).
std::vector<autoObjectC*> selectedObjects(autoObjectC& document) {
  std::vector<autoObjectC*> objects;
  for (const std::u16string& entry : selectionEntries(*document.child("selection")))
    if (autoObjectC* object = selectionEntryObject(document, entry)) objects.push_back(object);
  return objects;
}

std::u16string typeOf(const autoObjectC* object) { return object ? text(object->property("TypeName")) : u""; }

// Each selected object whose type passes gets the bag's Hidden 1.
void hideSelected(autoObjectC& document, bool (*passes)(const std::u16string& type)) {
  for (autoObjectC* object : selectedObjects(document))
    if (passes(typeOf(object))) object->setProperty("Hidden", _variant_t(1L));
}

// The integers of an array of integers or of VARIANTs holding integers; false for anything else.
bool integersOf(const VARIANT& value, std::vector<double>& out) {
  if (!(value.vt & VT_ARRAY) || !value.parray) return false;
  const VARTYPE type = value.vt & VT_TYPEMASK;
  if (type != VT_I4 && type != VT_VARIANT) return false;
  LONG low = 0, high = -1;
  if (FAILED(SafeArrayGetLBound(value.parray, 1, &low)) || FAILED(SafeArrayGetUBound(value.parray, 1, &high)))
    return false;
  out.clear();
  for (LONG at = low; at <= high; ++at) {
    if (type == VT_I4) {
      LONG number = 0;
      if (FAILED(SafeArrayGetElement(value.parray, &at, &number))) return false;
      out.push_back(number);
      continue;
    }
    _variant_t element;
    if (FAILED(SafeArrayGetElement(value.parray, &at, &element)) || element.vt != VT_I4) return false;
    out.push_back(element.lVal);
  }
  return true;
}

// The definition's members: the operation 31 and the selection access change nothing that is
// saved; the instances to skip are the bag's Skipped.
std::vector<autoMemberS> patternDataMembers() {
  const IID& data = ISwPatternData::iid;
  return cadauto::members(
      slotMember(data, u"DefinitionCall31", {VT_VARIANT}, 1, [](autoCallC&) { return S_OK; }),
      slotMember(data, u"AccessSelections", {VT_DISPATCH, VT_DISPATCH}, 2,
                 [](autoCallC& call) {
                   call.object().setProperty("Access", _variant_t(1L));
                   call.setResult(_variant_t(true));
                   return S_OK;
                 }),
      slotMember(data, u"ReleaseSelectionAccess", {}, 0,
                 [](autoCallC& call) {
                   call.object().setProperty("Access", _variant_t(0L));
                   return S_OK;
                 }),
      // The first count integers of the array (an array of integers); E_INVALIDARG for any other
      // value or a count beyond the array.
      slotMember(data, u"SetSkippedItemArray", {VT_I4, VT_VARIANT}, 2,
                 [](autoCallC& call) {
                   std::vector<double> indices;
                   const LONG count = call.argument(0).lVal;
                   if (!integersOf(call.argument(1), indices) || count < 0 ||
                       static_cast<size_t>(count) > indices.size())
                     return E_INVALIDARG;
                   indices.resize(static_cast<size_t>(count));
                   call.object().setProperty("Skipped", doubleArray(indices));
                   return S_OK;
                 }),
      // The integers of the variant (an array of integers or of variants holding integers).
      slotMember(data, u"SetSkippedItems", {VT_VARIANT}, 1,
                 [](autoCallC& call) {
                   std::vector<double> indices;
                   if (!integersOf(call.argument(0), indices)) return E_INVALIDARG;
                   call.object().setProperty("Skipped", doubleArray(indices));
                   return S_OK;
                 }),
      slotMember(data, u"GetSkippedItemCount", {}, 0, [](autoCallC& call) {
        call.setResult(
            _variant_t(static_cast<long>(cadauto::doublesOf(call.object().property("Skipped")).size())));
        return S_OK;
      }));
}

const autoClassS& patternDataClass() {
  static const autoClassS cls{
      .name = "SwPatternData",
      .interfaces = {ISwPatternData::iid},
      .members = patternDataMembers(),
      .onCreate = [](autoObjectC& data) { cadauto::attachView<SwPatternDataViewC>(data); },
  };
  return cls;
}

const autoClassS& patternDataListClass() {
  static const autoClassS cls{.name = "SwPatternDataList"};
  return cls;
}

bool isPattern(const std::u16string& type) { return type == u"LPattern" || type == u"CirPattern"; }

// A new pattern of the type from the selection: the selected features that are neither sketches
// nor reference geometry are its patterned features (a selected sketch point, such as the
// reference point of a sketch-driven pattern, is no feature); without one, no feature (the null
// object).
autoObjectC* newPattern(autoCallC& call, const std::u16string& type, size_t count, bool needsSketch) {
  autoObjectC* document = documentOf(&call.object());
  if (!document) return nullptr;
  std::vector<std::u16string> patterned;
  bool sketch = false;
  for (autoObjectC* object : selectedObjects(*document)) {
    const std::u16string kind = typeOf(object);
    if (kind.empty()) continue;
    if (kind == u"ProfileFeature") sketch = true;
    if (kind != u"ProfileFeature" && kind != u"RefPlane" && kind != u"RefAxis")
      patterned.push_back(text(object->property("Name")));
  }
  if (patterned.empty() || (needsSketch && !sketch)) return nullptr;
  autoObjectC* feature = newDocumentFeature(*document, type);
  std::vector<_variant_t> arguments;
  for (size_t k = 0; k < count; ++k) arguments.emplace_back(call.argument(k));
  feature->setProperty("Arguments", cadauto::arrayOf(VT_VARIANT, arguments));
  std::vector<_variant_t> names;
  for (const std::u16string& name : patterned) names.emplace_back(name.c_str());
  feature->setProperty("Patterned", cadauto::arrayOf(VT_VARIANT, names));
  return feature;
}

}  // namespace

std::vector<autoMemberS> patternDocumentMembers() {
  const IID& doc = ISwModelDoc::iid;
  return cadauto::members(
      // Runs, changes nothing.
      slotMember(doc, u"DocumentCall169", {}, 0, [](autoCallC&) { return S_OK; }),
      // A point of the active sketch at (x, y, z) as given, named "PointN" by its place; the null
      // object without an active sketch.
      slotMember(doc, u"CreatePoint2", {VT_R8, VT_R8, VT_R8}, 3,
                 [](autoCallC& call) {
                   autoObjectC* sketch = activeSketchOf(call.object());
                   if (!sketch) {
                     call.setResult(static_cast<autoObjectC*>(nullptr));
                     return S_OK;
                   }
                   autoObjectC* point = sketch->child("points")->addItem(sketchPointItemClass());
                   const char* keys[3] = {"X", "Y", "Z"};
                   for (size_t k = 0; k < 3; ++k)
                     point->setProperty(keys[k], _variant_t(call.argument(k).dblVal));
                   call.setResult(point);
                   return S_OK;
                 }),
      // With a reference plane among the selected objects a new "RefAxis" "Axis1", ... at the end
      // of the features; true. False, nothing made, without one.
      slotMember(doc, u"InsertAxisFromSelection", {}, 0,
                 [](autoCallC& call) {
                   autoObjectC& document = call.object();
                   bool plane = false;
                   for (autoObjectC* object : selectedObjects(document))
                     plane = plane || typeOf(object) == u"RefPlane";
                   if (plane) (void)newDocumentFeature(document, u"RefAxis");
                   call.setResult(_variant_t(plane));
                   return S_OK;
                 }),
      slotMember(doc, u"BlankSketch", {}, 0,
                 [](autoCallC& call) {
                   hideSelected(call.object(),
                                [](const std::u16string& type) { return type == u"ProfileFeature"; });
                   return S_OK;
                 }),
      slotMember(doc, u"BlankRefGeom", {}, 0,
                 [](autoCallC& call) {
                   hideSelected(call.object(), [](const std::u16string& type) {
                     return type == u"RefAxis" || type == u"RefPlane";
                   });
                   return S_OK;
                 }),
      // Runs, changes nothing.
      slotMember(doc, u"Rebuild", {VT_I4}, 1, [](autoCallC&) { return S_OK; }));
}

std::vector<autoMemberS> patternCreationMembers() {
  const IID& manager = ISwFeatureManager::iid;
  return cadauto::members(
      // Each a new pattern of the selected features (see newPattern), its ARGUMENTS the call's
      // values; the sketch-driven pattern also needs a selected sketch.
      slotMember(manager, u"FeatureLinearPattern",
                 {VT_I4, VT_R8, VT_I4, VT_R8, VT_BOOL, VT_BOOL, VT_BSTR, VT_BSTR, VT_BOOL}, 9,
                 [](autoCallC& call) {
                   call.setResult(newPattern(call, u"LPattern", 9, false));
                   return S_OK;
                 }),
      slotMember(manager, u"FeatureCircularPattern", {VT_I4, VT_R8, VT_BOOL, VT_BSTR, VT_BOOL}, 5,
                 [](autoCallC& call) {
                   call.setResult(newPattern(call, u"CirPattern", 5, false));
                   return S_OK;
                 }),
      slotMember(manager, u"FeatureSketchDrivenPattern", {}, 0, [](autoCallC& call) {
        call.setResult(newPattern(call, u"SketchPattern", 0, true));
        return S_OK;
      }));
}

std::vector<autoMemberS> patternFeatureMembers() {
  const IID& feature = ISwFeature::iid;
  return cadauto::members(
      // A new definition of a linear or circular pattern holding the feature's skipped instances;
      // the null object for any other feature.
      slotMember(feature, u"GetDefinition", {}, 0,
                 [](autoCallC& call) {
                   autoObjectC& owner = call.object();
                   if (!isPattern(typeOf(&owner))) {
                     call.setResult(static_cast<autoObjectC*>(nullptr));
                     return S_OK;
                   }
                   autoObjectC* list = owner.child("definitions");
                   if (!list) list = owner.addChild("definitions", patternDataListClass());
                   autoObjectC* definition = list->addItem(patternDataClass());
                   const _variant_t skipped = owner.property("Skipped");
                   definition->setProperty("Skipped", skipped.vt == VT_EMPTY ? doubleArray({}) : skipped);
                   call.setResult(definition);
                   return S_OK;
                 }),
      // The definition's skipped instances become the feature's (saved as SKIPPED); true. False
      // for a definition of another feature.
      slotMember(feature, u"ModifyDefinition", {VT_DISPATCH, VT_DISPATCH}, 2, [](autoCallC& call) {
        autoObjectC* definition = objectOf(call.argument(0));
        const bool own = definition && definition->parent() == call.object().child("definitions");
        if (own) call.object().setProperty("Skipped", definition->property("Skipped"));
        call.setResult(_variant_t(own));
        return S_OK;
      }));
}

namespace {

// The selected sketches: the 3D sketches (bag ThreeD) as paths, the others as profiles.
void selectedSketches(autoObjectC& document, std::vector<std::u16string>& profiles,
                      std::vector<std::u16string>& paths) {
  for (autoObjectC* object : selectedObjects(document)) {
    if (typeOf(object) != u"ProfileFeature") continue;
    const _variant_t threeD = object->property("ThreeD");
    (threeD.vt == VT_I4 && threeD.lVal != 0 ? paths : profiles).push_back(text(object->property("Name")));
  }
}

_variant_t textArray(const std::vector<std::u16string>& texts) {
  std::vector<_variant_t> values;
  for (const std::u16string& t : texts) values.emplace_back(t.c_str());
  return cadauto::arrayOf(VT_VARIANT, values);
}

// A new sweep of the type from the selected profiles along the selected path (the first 3D
// sketch), its ARGUMENTS the call's count values; without a profile or a path, no feature.
autoObjectC* newSweep(autoCallC& call, const std::u16string& type, size_t count) {
  autoObjectC* document = documentOf(&call.object());
  if (!document) return nullptr;
  std::vector<std::u16string> profiles, paths;
  selectedSketches(*document, profiles, paths);
  if (profiles.empty() || paths.empty()) return nullptr;
  autoObjectC* feature = newDocumentFeature(*document, type);
  std::vector<_variant_t> arguments;
  for (size_t k = 0; k < count; ++k) arguments.emplace_back(call.argument(k));
  feature->setProperty("Arguments", cadauto::arrayOf(VT_VARIANT, arguments));
  feature->setProperty("SweptProfiles", textArray(profiles));
  feature->setProperty("SweptPath", _variant_t(paths.front().c_str()));
  return feature;
}

}  // namespace

std::vector<autoMemberS> sweepMembers() {
  const IID& manager = ISwFeatureManager::iid;
  return cadauto::members(
      slotMember(manager, u"InsertProtrusionSwept",
                 {VT_I4, VT_I4, VT_I4, VT_R8, VT_I4, VT_I4, VT_R8, VT_R8, VT_BOOL, VT_BOOL, VT_I4, VT_R8,
                  VT_R8, VT_I4, VT_BOOL, VT_I4, VT_BOOL},
                 17,
                 [](autoCallC& call) {
                   call.setResult(newSweep(call, u"Sweep", 17));
                   return S_OK;
                 }),
      slotMember(manager, u"InsertCutSwept",
                 {VT_I4, VT_I4, VT_I4, VT_R8, VT_I4, VT_I4, VT_I4, VT_R8, VT_R8, VT_I4, VT_I4, VT_BOOL}, 12,
                 [](autoCallC& call) {
                   call.setResult(newSweep(call, u"CutSweep", 12));
                   return S_OK;
                 }));
}

autoMemberS threeDSketchMember() {
  // The first call opens a new 3D sketch "3DSketch1", ... (a sketch with bag ThreeD 1) at the end
  // of the features as the active sketch; the next closes it. The flag is not looked at.
  return slotMember(ISwModelDoc::iid, u"Sketch3DSwitch", {VT_BOOL}, 1, [](autoCallC& call) {
    autoObjectC& document = call.object();
    autoObjectC* open = activeSketchOf(document);
    const _variant_t threeD = open ? open->property("ThreeD") : _variant_t();
    if (open && threeD.vt == VT_I4 && threeD.lVal != 0) {
      document.setProperty("ActiveSketch", _variant_t(u""));
      return S_OK;
    }
    autoObjectC* sketch = newDocumentFeature(document, u"3DProfileFeature");
    sketch->setProperty("TypeName", _variant_t(u"ProfileFeature"));
    attachFeatureInterfaces(*sketch);
    sketch->setProperty("ThreeD", _variant_t(1L));
    document.setProperty("ActiveSketch", sketch->property("Name"));
    return S_OK;
  });
}

std::vector<autoFieldS> patternFeatureFields() {
  return {{.kind = autoFieldS::property, .key = "PATTERNED", .name = "Patterned", .optional = true},
          {.kind = autoFieldS::property, .key = "SKIPPED", .name = "Skipped", .optional = true},
          {.kind = autoFieldS::property, .key = "HIDDEN", .name = "Hidden", .optional = true},
          {.kind = autoFieldS::property, .key = "SWEPTPROFILES", .name = "SweptProfiles", .optional = true},
          {.kind = autoFieldS::property, .key = "SWEPTPATH", .name = "SweptPath", .optional = true}};
}

}  // namespace swstandin
