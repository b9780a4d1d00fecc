// The SolidWorks stand-in's placement and mate members: picks of the selection (an entity with its
// component, pick point and selection type, made by the control, by selection of a component's
// feature and by the ray selection through components), the selection's types, pick points and
// components, mate references of parts, an assembly's mates (made from the selection, deleted
// through it, each call's outcome set by control rules) and new components, and a component's
// transform put. The members are listed in MEMBERS.md ("Picks and mates").

#include <array>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_set>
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
using pointT = std::array<double, 3>;

// A pick entry of the selection starts with this unit, then its pick's position among the
// selection's picks.
constexpr char16_t pickEntryMark = u'\x02';
// Selection types the stand-in answers for its own entries.
constexpr long faceType = 2, planeType = 4;

const autoClassS& pickClass() {
  static const autoClassS cls{.name = "SwPick"};
  return cls;
}
const autoClassS& picksClass() {
  static const autoClassS cls{.name = "SwPicks"};
  return cls;
}

// The open document, or an object below it, of a journal name ("doc1.bodies.1.faces.2",
// "member1.bodies.1.edges.3"); null for none.
autoObjectC* objectNamed(const std::string& name) {
  autoObjectC* documents = application() ? application()->child("documents") : nullptr;
  for (autoObjectC* document : itemsOf(documents)) {
    const std::string& own = document->name();
    if (name == own) return document;
    if (name.size() > own.size() + 1 && name.compare(0, own.size(), own) == 0 && name[own.size()] == '.')
      return objectBelow(*document, name.substr(own.size() + 1));
  }
  return nullptr;
}

// The entry joins the document's selection (in place of it unless append).
void selectEntry(autoObjectC& document, const std::u16string& entry, bool append) {
  autoObjectC* selection = document.child("selection");
  const std::u16string before = append ? text(selection->property("Selected")) : std::u16string();
  selection->setProperty("Selected", _variant_t((before + entry + u"\n").c_str()));
}

// A new pick of the object (its component, pick point and type) joins the selection.
void selectPick(autoObjectC& document, autoObjectC& object, autoObjectC* component, const pointT& point,
                long type, bool append) {
  autoObjectC& selection = *document.child("selection");
  autoObjectC* picks = selection.child("picks");
  if (!picks) picks = selection.addChild("picks", picksClass());
  autoObjectC* pick = picks->addItem(pickClass());
  pick->setProperty("Object", _variant_t(object.dispatch()));
  if (component) pick->setProperty("Component", _variant_t(component->dispatch()));
  pick->setProperty("Point", doubleArray({point[0], point[1], point[2]}));
  pick->setProperty("Type", _variant_t(type));
  const std::string place = std::to_string(picks->count());
  selectEntry(document, pickEntryMark + std::u16string(place.begin(), place.end()), append);
}

// The pick an entry names, or null.
autoObjectC* pickOf(autoObjectC& document, const std::u16string& entry) {
  if (entry.size() < 2 || entry[0] != pickEntryMark) return nullptr;
  autoObjectC* picks = document.child("selection")->child("picks");
  size_t place = 0;
  for (size_t k = 1; k < entry.size(); ++k) place = place * 10 + static_cast<size_t>(entry[k] - u'0');
  return picks ? picks->item(place) : nullptr;
}

// The selection's entry at the index (from 1), empty past the entries.
std::u16string entryAt(autoObjectC& selection, long index) {
  const std::vector<std::u16string> entries = selectionEntries(selection);
  return index >= 1 && index <= static_cast<long>(entries.size()) ? entries[index - 1] : std::u16string();
}

// A selection member of the entry at its index argument: what answer gives of the document, the
// entry and its pick (null for an entry that is no pick).
autoMemberS entryMember(std::u16string_view method,
                        _variant_t (*answer)(autoObjectC& document, const std::u16string& entry,
                                             autoObjectC* pick)) {
  return slotMember(ISwSelectionManager::iid, method, {VT_I4}, 1, [answer](autoCallC& call) {
    autoObjectC* document = documentOf(&call.object());
    const std::u16string entry = entryAt(call.object(), call.argument(0).lVal);
    call.setResult(document ? answer(*document, entry, pickOf(*document, entry)) : _variant_t());
    return S_OK;
  });
}

_variant_t objectOrNull(const _variant_t& held) {
  return held.vt == VT_DISPATCH ? held : _variant_t(static_cast<IDispatch*>(nullptr));
}

// A feature's type name fits the selection type: "PLANE" a "RefPlane", "SKETCH" a
// "ProfileFeature", "MATE" a "Mate", any other type any feature.
bool fitsType(const autoObjectC& feature, const std::u16string& type) {
  const std::u16string kind = text(feature.property("TypeName"));
  return (type != u"PLANE" || kind == u"RefPlane") && (type != u"SKETCH" || kind == u"ProfileFeature") &&
         (type != u"MATE" || kind == u"Mate");
}

// A component's transform array (the identity when it has none): rotation rows 0-8, translation
// 9-11.
std::vector<double> transformOf(const autoObjectC& component) {
  std::vector<double> values = cadauto::doublesOf(component.property("Transform"));
  if (values.size() < 12) values = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  return values;
}

// The point (with translation) or direction in assembly space taken into the component's space:
// the inverse of p -> p R + t for a rotation R.
pointT intoComponent(const std::vector<double>& t, const pointT& p, bool point) {
  pointT q{};
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < 3; ++j) q[i] += (p[j] - (point ? t[9 + j] : 0)) * t[3 * i + j];
  return q;
}

// ---- mate rules ----

struct mateRuleS {
  long call = 0;
  std::string component;
  std::vector<double> transform;
  long error = 1;
};
struct mateRulesS {
  std::vector<mateRuleS> rules;
  long calls = 0;
};
mateRulesS& mateRules() {
  static mateRulesS* held = new mateRulesS;
  return *held;
}

void collectFeatureNames(const autoObjectC* features, std::unordered_set<std::u16string>& names) {
  for (autoObjectC* feature : itemsOf(features)) {
    names.insert(text(feature->property("Name")));
    collectFeatureNames(feature->child("subFeatures"), names);
  }
}

// The first name of the prefix and a number from 1 that no feature of the list or below it has
// (the names read once, so that a document of many mates names its next one in one pass).
std::u16string freeFeatureName(autoObjectC& features, const std::u16string& prefix) {
  std::unordered_set<std::u16string> taken;
  collectFeatureNames(&features, taken);
  for (long k = 1;; ++k) {
    const std::string number = std::to_string(k);
    const std::u16string name = prefix + std::u16string(number.begin(), number.end());
    if (!taken.count(name)) return name;
  }
}

// The texts of an array of texts or of VARIANTs; none for anything else.
std::vector<std::string> textsOf(const VARIANT& value) {
  std::vector<std::string> out;
  LONG low = 0, high = -1;
  if ((value.vt != (VT_ARRAY | VT_BSTR) && value.vt != (VT_ARRAY | VT_VARIANT)) || !value.parray ||
      FAILED(SafeArrayGetLBound(value.parray, 1, &low)) || FAILED(SafeArrayGetUBound(value.parray, 1, &high)))
    return out;
  for (LONG k = low; k <= high; ++k) {
    _variant_t element;
    if (value.vt == (VT_ARRAY | VT_BSTR)) {
      BSTR held = nullptr;
      if (FAILED(SafeArrayGetElement(value.parray, &k, &held))) return {};
      element = _variant_t(_bstr_t(held, false));
    } else if (FAILED(SafeArrayGetElement(value.parray, &k, &element.GetVARIANT()))) {
      return {};
    }
    out.push_back(cadauto::valueText(element));
  }
  return out;
}

// The file's name without folder and extension.
std::string stemOf(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

autoObjectC* pickedObject(autoObjectC& document, const std::u16string& entry) {
  autoObjectC* pick = pickOf(document, entry);
  return pick ? objectOf(pick->property("Object")) : nullptr;
}

std::vector<autoMemberS> selectionPickMembers() {
  return cadauto::members(
      // A pick's type; a ray selection's face 2, a reference plane 4, anything else 0.
      entryMember(u"GetSelectedObjectType",
                  [](autoObjectC& document, const std::u16string& entry, autoObjectC* pick) {
                    if (pick) return pick->property("Type");
                    autoObjectC* object = entry.empty() ? nullptr : selectionEntryObject(document, entry);
                    long type = 0;
                    if (object && &object->cls() == &bodyFaceClass()) type = faceType;
                    if (object && text(object->property("TypeName")) == u"RefPlane") type = planeType;
                    return _variant_t(type);
                  }),
      entryMember(u"GetSelectionPoint",
                  [](autoObjectC&, const std::u16string&, autoObjectC* pick) {
                    return pick ? pick->property("Point") : doubleArray({0, 0, 0});
                  }),
      entryMember(u"GetSelectedObjectsComponent", [](autoObjectC&, const std::u16string&, autoObjectC* pick) {
        return pick ? objectOrNull(pick->property("Component")) : objectOrNull(_variant_t());
      }));
}

bool selectQualified(autoObjectC& document, std::vector<std::u16string> parts, const std::u16string& type,
                     bool append) {
  const std::u16string title = text(document.property("Title"));
  const size_t dot = title.rfind(u'.');
  // The whole title was taken off by the caller: only the title without its extension is left.
  if (parts.size() > 1 && dot != std::u16string::npos && parts.back() == title.substr(0, dot))
    parts.pop_back();
  if (parts.size() == 1) {
    autoObjectC* feature = featureWithName(*document.child("features"), parts[0]);
    if (!feature || !fitsType(*feature, type)) return false;
    selectEntry(document, parts[0], append);
    return true;
  }
  if (parts.size() != 2) return false;
  for (autoObjectC* component : itemsOf(document.child("components"))) {
    if (text(component->property("Name")) != parts[1]) continue;
    autoObjectC* shown = componentShownDocument(*component);
    autoObjectC* feature = shown ? featureWithName(*shown->child("features"), parts[0]) : nullptr;
    if (!feature || !fitsType(*feature, type)) return false;
    const long kind = text(feature->property("TypeName")) == u"RefPlane" ? planeType : 0;
    selectPick(document, *feature, component, {0, 0, 0}, kind, append);
    return true;
  }
  return false;
}

std::vector<autoMemberS> mateDocumentMembers() {
  const IID& doc = ISwModelDoc::iid;
  return cadauto::members(
      // Every face the ray meets within the radius joins the selection as a pick: the document's own
      // bodies', and an assembly's components' (the ray taken into each component's space), each
      // with its component and the point where the ray meets it first. Other types select nothing;
      // the integer is not looked at.
      slotMember(
          doc, u"SelectByRay2", {VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_I4, VT_I4}, 9,
          [](autoCallC& call) {
            const pointT origin{call.argument(0).dblVal, call.argument(1).dblVal, call.argument(2).dblVal};
            pointT direction{call.argument(3).dblVal, call.argument(4).dblVal, call.argument(5).dblVal};
            const double length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                            direction[2] * direction[2]);
            const double radius = call.argument(6).dblVal;
            if (length == 0 || !(radius >= 0)) return E_INVALIDARG;
            for (double& d : direction) d /= length;
            autoObjectC& document = call.object();
            struct ownerS {
              autoObjectC* component;
              autoObjectC* bodies;
            };
            std::vector<ownerS> owners{{nullptr, document.child("bodies")}};
            for (autoObjectC* component : itemsOf(document.child("components"))) {
              autoObjectC* shown = componentShownDocument(*component);
              owners.push_back({component, shown ? shown->child("bodies") : nullptr});
            }
            bool selected = false;
            for (const ownerS& owner : owners) {
              const std::vector<double> t = owner.component
                                                ? transformOf(*owner.component)
                                                : std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
              const pointT from = intoComponent(t, origin, true), along = intoComponent(t, direction, false);
              for (autoObjectC* body :
                   call.argument(7).lVal == faceType ? itemsOf(owner.bodies) : std::vector<autoObjectC*>())
                for (autoObjectC* face : itemsOf(body->child("faces"))) {
                  const std::vector<double> hits = faceRayHits(*face, from, along, radius);
                  if (hits.empty()) continue;
                  const pointT at{origin[0] + hits.front() * direction[0],
                                  origin[1] + hits.front() * direction[1],
                                  origin[2] + hits.front() * direction[2]};
                  selectPick(document, *face, owner.component, at, faceType, true);
                  selected = true;
                }
            }
            call.setResult(_variant_t(selected));
            return S_OK;
          }),
      // The selected features of the document (a mate among them) leave its features; the
      // selection is emptied. True when one was deleted.
      slotMember(doc, u"DeleteSelection", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(_variant_t(deleteSelectedFeatures(call.object())));
                   return S_OK;
                 }),
      slotMember(doc, u"DeleteFollowUpCall", {}, 0, [](autoCallC&) { return S_OK; }));
}

bool deleteSelectedFeatures(autoObjectC& document) {
  autoObjectC& selection = *document.child("selection");
  bool deleted = false;
  for (const std::u16string& entry : selectionEntries(selection)) {
    autoObjectC* object = pickOf(document, entry) ? nullptr : selectionEntryObject(document, entry);
    if (object && object->parent() == document.child("features"))
      deleted = document.child("features")->removeItem(object) || deleted;
  }
  selection.setProperty("Selected", _variant_t(u""));
  return deleted;
}

autoObjectC* addSelectedMate(autoCallC& call, size_t values) {
  autoObjectC& document = call.object();
  if (selectionEntries(*document.child("selection")).size() != 2) {
    call.setOut(11, _variant_t(0L));
    call.setResult(static_cast<autoObjectC*>(nullptr));
    return nullptr;
  }
  autoObjectC& features = *document.child("features");
  const std::u16string name = freeFeatureName(features, u"Mate");
  autoObjectC* mate = features.addItem(featureItemClass());
  mate->setProperty("Name", _variant_t(name.c_str()));
  mate->setProperty("TypeName", _variant_t(u"Mate"));
  std::vector<double> parameters{static_cast<double>(call.argument(0).lVal),
                                 static_cast<double>(call.argument(1).lVal),
                                 call.argument(2).boolVal != VARIANT_FALSE ? 1.0 : 0.0};
  for (size_t k = 0; k < values; ++k) parameters.push_back(call.argument(3 + k).dblVal);
  mate->setProperty("Parameters", doubleArray(parameters));
  return mate;
}

HRESULT putComponentTransform(autoObjectC& component, const VARIANT& transform) {
  std::vector<double> values = cadauto::doublesOf(transform);
  if (values.size() < 12) return E_INVALIDARG;
  values.resize(16, 0.0);
  component.setProperty("Transform", doubleArray(values));
  return S_OK;
}

HRESULT addComponentsCall(autoCallC& call, bool strict) {
  autoObjectC& document = call.object();
  const std::vector<std::string> files = textsOf(call.argument(0));
  const std::vector<double> transforms = cadauto::doublesOf(call.argument(1));
  std::vector<autoObjectC*> made;
  bool usable = (strict || !files.empty()) && transforms.size() == 16 * files.size();
  const auto fileUsable = [strict](long type) {
    return strict ? type == typePart || type == typeAssembly : type != 0;
  };
  // A relative name is beside the assembly's file, as a component's FILE.
  const std::filesystem::path folder =
      std::filesystem::path(cadauto::valueText(document.property("Path"))).parent_path();
  for (const std::string& file : files)
    usable =
        usable &&
        fileUsable(fileType(std::filesystem::path(file).is_absolute() ? file : (folder / file).string()));
  if (strict && !usable) return E_INVALIDARG;
  autoObjectC* components = document.child("components");
  for (size_t k = 0; usable && k < files.size(); ++k) {
    const std::string stem = stemOf(files[k]);
    std::string name;
    for (long n = 1; name.empty() || components->itemNamed(std::u16string(name.begin(), name.end())); ++n)
      name = stem + "-" + std::to_string(n);
    autoObjectC* component = components->addItem(componentClass());
    component->setProperty("Name", _variant_t(name.c_str()));
    component->setProperty("File", _variant_t(files[k].c_str()));
    component->setProperty(
        "Transform", doubleArray(std::vector<double>(transforms.begin() + static_cast<long>(16 * k),
                                                     transforms.begin() + static_cast<long>(16 * (k + 1)))));
    made.push_back(component);
  }
  std::string error;
  if (usable && !readComponents(document, cadauto::valueText(document.property("Path")), error)) {
    for (autoObjectC* component : made) (void)components->removeItem(component);
    made.clear();
    if (strict) return E_FAIL;
  }
  call.setResult(objectArray(made));
  return S_OK;
}

std::vector<autoMemberS> mateAssemblyMembers() {
  const IID& assembly = ISwAssemblyDoc::iid;
  return cadauto::members(
      // With two entries selected a new "Mate" feature "Mate1", ... at the end of the features,
      // its PARAMETERS the kind, alignment, flip and offset; then the first mate rule of this call
      // moves its component and gives the error status (1 without a rule). With fewer or more
      // entries: no mate, the null object, error 0.
      slotMember(
          assembly, u"AddMate",
          {VT_I4, VT_I4, VT_BOOL, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_BYREF | VT_I4},
          11,
          [](autoCallC& call) {
            std::lock_guard<std::recursive_mutex> guard(control()->lock());
            autoObjectC& document = call.object();
            autoObjectC* mate = addSelectedMate(call, 1);
            if (!mate) return S_OK;
            long error = 1;
            const long number = ++mateRules().calls;
            for (const mateRuleS& rule : mateRules().rules) {
              if (rule.call != 0 && rule.call != number) continue;
              autoObjectC* moved = rule.component.empty() ? nullptr : objectBelow(document, rule.component);
              if (moved && rule.transform.size() == 16)
                moved->setProperty("Transform", doubleArray(rule.transform));
              error = rule.error;
              break;
            }
            call.setOut(11, _variant_t(error));
            call.setResult(mate);
            return S_OK;
          }),
      // A new component per file (named by the file's stem, "-" and the first free number), placed
      // by its 16 values of the transforms, its document read as an assembly's components are (a
      // relative name beside the assembly's file);
      // answers the new components. Names and transforms that do not match (16 values per name), or
      // a file that holds no document, make none and answer an empty array.
      slotMember(assembly, u"AddComponents", {VT_VARIANT, VT_VARIANT}, 2,
                 [](autoCallC& call) { return addComponentsCall(call, false); }));
}

autoMemberS componentTransformMember() {
  // At least 12 numbers become the component's TRANSFORM (16 values, the missing ones 0);
  // anything else E_INVALIDARG.
  return slotMember(ISwComponent::iid, u"SetTransform", {VT_VARIANT}, 1,
                    [](autoCallC& call) { return putComponentTransform(call.object(), call.argument(0)); });
}

std::vector<autoMemberS> mateReferenceMembers() {
  return cadauto::members(
      // Index 0: the first face of the solids attached to the feature, kind 2; without one the
      // feature itself, a reference entity of kind 4 whose parameters are its PARAMETERS. Any other
      // index: the null object, kind 0.
      slotMember(ISwMateReference::iid, u"GetReferenceEntity", {VT_I4, VT_BYREF | VT_I4}, 2,
                 [](autoCallC& call) {
                   autoObjectC& feature = call.object();
                   const std::vector<autoObjectC*> faces = featureFaces(feature);
                   autoObjectC* entity = nullptr;
                   long kind = 0;
                   if (call.argument(0).lVal == 0) {
                     entity = faces.empty() ? &feature : faces.front();
                     kind = faces.empty() ? planeType : faceType;
                   }
                   call.setOut(1, _variant_t(kind));
                   call.setResult(entity);
                   return S_OK;
                 }),
      slotMember(ISwReferenceEntity::iid, u"GetRefParameters", {}, 0, [](autoCallC& call) {
        call.setResult(call.object().property("Parameters"));
        return S_OK;
      }));
}

void attachMateReference(autoObjectC& feature) {
  if (text(feature.property("TypeName")) != u"MateReference") return;
  cadauto::attachView<SwMateReferenceViewC>(feature);
  cadauto::attachView<SwReferenceEntityViewC>(feature);
}

bool addPick(autoObjectC& document, const std::string& object, const std::string& component,
             const double point[3], long type, std::string& error) {
  autoObjectC* picked = objectNamed(object);
  autoObjectC* owner = component.empty() ? nullptr : objectNamed(component);
  if (!picked || (!component.empty() && !owner)) {
    error = "no object \"" + (picked ? component : object) + "\"";
    return false;
  }
  selectPick(document, *picked, owner, {point[0], point[1], point[2]}, type, true);
  return true;
}

void addMateRule(long call, const std::string& component, const std::vector<double>& transform, long error) {
  std::lock_guard<std::recursive_mutex> guard(control()->lock());
  mateRules().rules.push_back({call, component, transform, error});
}

void resetMateRules() {
  std::lock_guard<std::recursive_mutex> guard(control()->lock());
  mateRules() = mateRulesS{};
}

void selectAsPick(autoObjectC& document, autoObjectC& object, autoObjectC* component,
                  const std::array<double, 3>& point, long type, bool append) {
  selectPick(document, object, component, point, type, append);
}

autoObjectC* selectedComponentOf(autoObjectC& document, const std::u16string& entry) {
  autoObjectC* pick = pickOf(document, entry);
  return pick ? objectOf(pick->property("Component")) : nullptr;
}

std::array<double, 3> intoComponentSpace(const autoObjectC& component, const std::array<double, 3>& p,
                                         bool point) {
  return intoComponent(transformOf(component), p, point);
}

}  // namespace swstandin
