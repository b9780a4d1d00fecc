// The SolidWorks stand-in: its application, documents, features and configurations on the CAD
// automation core, reached through the early-bound interfaces of swInterfaces.h (each member keyed
// by its row of the slot table, swSlotTable.h) and through IDispatch alike, served as an
// in-process server (DllGetClassObject) that the registry of the installation names. The
// members are listed in MEMBERS.md beside this file.

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoControl.h"
#include "cad/automation/autoDocumentFile.h"
#include "cad/automation/autoEarly.h"
#include "cad/automation/autoObject.h"
#include "cad/automation/autoValue.h"
#include "cad/automation/automationObject.h"
#include "cad/solidworks/swControl.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swServer.h"
#include "cad/solidworks/swSlotTable.h"
#include "cad/solidworks/swViews.h"
#include "win32/objbase.h"

// Builds an in-process automation server from class descriptions: function-local statics that list
// members, an onCreate hook and a file schema. Objects made from them keep their state in a
// property bag and in named child collections. A class factory hands out the one application,
// which opens document files or makes documents from templates; a document holds features,
// configurations and a selection kept as text. Members are keyed through the slot table, which is
// checked before the application is created. A second export returns a table of C functions
// through which a host sets rules, resets state and inspects the open documents.
#define SW_EXPORT extern "C" __attribute__((visibility("default")))

namespace swstandin {

namespace {

namespace fs = std::filesystem;
using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoKindE;
using cadauto::autoMemberS;
using cadauto::autoObjectC;
using cadauto::autoRefC;

// The class id is used twice and has to agree: DllGetClassObject compares the requested class with
// it, and startApplication registers the running application under it.
constexpr CLSID applicationClass{
    0x4E1F2A3B, 0x6C7D, 0x4E8F, {0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07}};
// The part and assembly documents' own interfaces, which a document answers beside the model
// document's.
constexpr IID IID_PartDoc{0x83A33D32, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
constexpr IID IID_AssemblyDoc{0x83A33D35, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};

// The error OpenDocument reports for a path it cannot open.
constexpr long fileNotFound = 2;

// ---- the slot table ----

const std::vector<cadauto::slotRowS>& slotRows() {
// The empty u"" literal joins with the stringized method name, so GetName becomes u"GetName" in
// UTF-16, while the interface name stays a narrow string. The names in the table must therefore
// match the ones passed to slotMember letter for letter.
#define SW_ROW(interface, slot, method, roleOnly) {interface::iid, #interface, slot, u"" #method, roleOnly},
  // Built on the first call and kept, since slotMember searches the rows again for each member it
  // makes.
  static const std::vector<cadauto::slotRowS> rows{SW_SLOT_TABLE(SW_ROW)};
#undef SW_ROW
  return rows;
}

// A member that answers the bag property key, and one that stores its one argument there.
autoMemberS bagGetter(const IID& iid, std::u16string_view method, std::string key) {
  // The key is captured by value because the handler outlives this call. The bag value is answered
  // as it stands, whatever its type; a member that has to answer a number for an unset key checks
  // the type itself, as coordinate does.
  return slotMember(iid, method, {}, 0, [key](autoCallC& call) {
    call.setResult(call.object().property(key));
    return S_OK;
  });
}
autoMemberS bagSetter(const IID& iid, std::u16string_view method, std::string key, VARTYPE type) {
  // The stored _variant_t is a copy of the argument, so a string in it outlives the caller's own.
  // The declared type is the one the argument is listed with, and no result is set.
  return slotMember(iid, method, {type}, 1, [key](autoCallC& call) {
    call.object().setProperty(key, _variant_t(call.argument(0)));
    return S_OK;
  });
}

std::string utf8(const VARIANT& value) { return cadauto::valueText(value); }

// ---- the stand-in's state ----

// The templates folder installed beside the module.
std::string installedTemplates() {
  // dladdr looks up the module that contains the given address. Passing the address of this very
  // function finds this library rather than the host program, so /opt/cad/lib.so gives
  // /opt/cad/templates. A failed lookup gives an empty folder.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&installedTemplates), &info) || !info.dli_fname) return {};
  return (fs::absolute(info.dli_fname).parent_path() / "templates").string();
}

// State shared by the member handlers and the control table. The counters go up as documents are
// made and return to 0 together when the control table closes the documents; removing a single
// document does not give its number back.
struct standinS {
  // As a reset leaves it, so that a stand-in no test hook resets (the local server program) finds
  // its templates too.
  std::string templateFolder = installedTemplates();
  // Written by RegisterActiveObject in startApplication. Its address is handed to the exit handler
  // when the application's class is described, so the struct must stay at one place in memory.
  DWORD runningCookie = 0;
  // The three counters by kind number the titles of documents made from templates; a document
  // opened from a file does not raise them.
  long partsMade = 0;
  long assembliesMade = 0;
  long drawingsMade = 0;
  // Documents made or opened, for their journal names "doc1", "doc2", ...
  long documentsMade = 0;
};
standinS& standin() {
  // Allocated once and not deleted, so the state outlasts the static destructors at process exit
  // and a late call still finds it.
  static standinS* state = new standinS;
  return *state;
}

// Holds the module's control. The first callback reads one element of the control file: EXIT and
// PIDFILE go to the server code, TEMPLATES replaces the template folder, and an unknown key is an
// error. The second callback puts the installed template folder back. Neither captures anything;
// both reach the state through standin().
cadauto::autoModuleControlC& module() {
  static cadauto::autoModuleControlC held(
      {"solidworks", "QUIL_SOLIDWORKS_CONTROL",
       [](IMetaTreeApi& store, metaTreePtrT element, const std::string& folder, std::string& error) {
         const cadauto::autoTreeReaderS reader{store, error};
         const std::string key = reader.key(element);
         if (key == "EXIT" || key == "PIDFILE") return swserver::readElement(reader, element, key, folder);
         if (key != "TEMPLATES") return reader.fail(key, "unknown element");
         std::string path;
         if (!reader.text(element, key, path)) return false;
         standin().templateFolder = cadauto::pathInFolder(path, folder);
         return true;
       },
       [] { standin().templateFolder = installedTemplates(); }});
  return held;
}

// ---- features and configurations ----

const autoClassS& featuresClass();

// A feature of type "RefPlane" also answers the reference-plane interface, one of type
// "ProfileFeature" the sketch interface.
void attachPlane(autoObjectC& feature) {
  // Works from the TypeName in the bag, so it has to run after that property is set:
  // CreatePlaneThroughThreePoints calls it last and fillDocument calls it after the file is read.
  // Called from onCreate it would find no type and attach neither the plane nor the sketch
  // interface.
  const std::u16string type = text(feature.property("TypeName"));
  if (type == u"RefPlane") cadauto::attachView<SwRefPlaneViewC>(feature);
  if (type == u"ProfileFeature") cadauto::attachView<SwSketchViewC>(feature);
  attachAttribute(feature);
  attachMateReference(feature);
}

// A sketch point: its coordinates in the bag (0 when never set).
autoMemberS coordinate(std::u16string_view method, const char* key) {
  return slotMember(ISwSketchPoint::iid, method, {}, 0, [key](autoCallC& call) {
    // Tests for a double rather than for an empty value, so a property holding another type also
    // answers 0.0 and the caller gets a double in either case.
    const _variant_t value = call.object().property(key);
    call.setResult(value.vt == VT_R8 ? value : _variant_t(0.0));
    return S_OK;
  });
}
// The members and the file schema use the same three bag keys, so a point placed through SetCoords
// and one read from a file look alike to GetX, GetY and GetZ.
const autoClassS& sketchPointClass() {
  static const autoClassS cls{
      .name = "SwSketchPoint",
      .interfaces = {ISwSketchPoint::iid},
      .members =
          cadauto::members(coordinate(u"GetX", "X"), coordinate(u"GetY", "Y"), coordinate(u"GetZ", "Z"),
                           slotMember(ISwSketchPoint::iid, u"SetCoords", {VT_R8, VT_R8, VT_R8}, 3,
                                      [](autoCallC& call) {
                                        const char* keys[3] = {"X", "Y", "Z"};
                                        // Argument k goes under keys[k]: SetCoords(1, 2, 3) leaves
                                        // 2 under "Y", which GetY then answers.
                                        for (size_t k = 0; k < 3; ++k)
                                          call.object().setProperty(keys[k], _variant_t(call.argument(k)));
                                        return S_OK;
                                      })),
      .onCreate = [](autoObjectC& point) { cadauto::attachView<SwSketchPointViewC>(point); },
      .schema = {"SWSKETCHPOINT",
                 {{autoFieldS::property, "X", "X"},
                  {autoFieldS::property, "Y", "Y"},
                  {autoFieldS::property, "Z", "Z"}}},
  };
  return cls;
}
const autoClassS& sketchPointsClass() {
  // A plain container with no interface or members: code reaches it as a feature's child "points"
  // and hands its items out as an array. The other collection classes described by a name alone
  // work the same way.
  static const autoClassS cls{.name = "SwSketchPoints"};
  return cls;
}
const autoClassS& relationsClass() {
  static const autoClassS cls{.name = "SwSketchRelations"};
  return cls;
}

// One class serves every kind of feature, and the TypeName property tells planes, sketches and
// others apart. Members of the plane and sketch interfaces are listed here too, but a feature
// shows those interfaces only once attachPlane has attached them. Sub-features are of this same
// class, so the tree can nest to any depth.
const autoClassS& featureClass() {
  // The initialiser calls other class functions, such as sketchPointClass(). None of those may
  // call featureClass() while building its own description, because entering a static's
  // initialiser again is undefined. Calls inside onCreate or a handler are fine, as they run
  // later; the schema takes only the address of cls for the same reason.
  static const autoClassS cls{
      .name = "SwFeature",
      .interfaces = {ISwFeature::iid},
      .members =
          cadauto::members(bagGetter(ISwFeature::iid, u"GetName", "Name"), sketchEditingMembers(),
                           bagSetter(ISwFeature::iid, u"SetName", "Name", VT_BSTR), featureStateMembers(),
                           featureRenameMember(),
                           slotMember(ISwFeature::iid, u"GetNextFeature", {}, 0,
                                      [](autoCallC& call) {
                                        // The step stays within the collection that holds the
                                        // feature, so a sub-feature asked here answers its next
                                        // sibling and not the next feature of the document. Null
                                        // after the last item ends the caller's walk.
                                        call.setResult(nextItem(call.object()));
                                        return S_OK;
                                      }),
                           bagGetter(ISwFeature::iid, u"GetTypeName", "TypeName"),
                           // The specific object: the feature itself, which a reference plane answers as one.
                           slotMember(ISwFeature::iid, u"GetSpecificFeature", {}, 0,
                                      [](autoCallC& call) {
                                        call.setResult(&call.object());
                                        return S_OK;
                                      }),
                           slotMember(ISwFeature::iid, u"GetFirstSubFeature", {}, 0,
                                      [](autoCallC& call) {
                                        // Collections count from 1, so item 1 is the first;
                                        // GetNextSubFeature goes on from there.
                                        call.setResult(call.object().child("subFeatures")->item(1));
                                        return S_OK;
                                      }),
                           // The next sub-feature of the feature this one is a sub-feature of.
                           slotMember(ISwFeature::iid, u"GetNextSubFeature", {}, 0,
                                      [](autoCallC& call) {
                                        call.setResult(nextItem(call.object()));
                                        return S_OK;
                                      }),
                           slotMember(ISwRefPlane::iid, u"GetPlaneParameters", {}, 0,
                                      [](autoCallC& call) {
                                        call.setResult(call.object().property("Parameters"));
                                        return S_OK;
                                      }),
                           slotMember(ISwSketch::iid, u"GetSketchPoints", {}, 0,
                                      [](autoCallC& call) {
                                        call.setResult(objectArray(itemsOf(call.object().child("points"))));
                                        return S_OK;
                                      }),
                           // The solve status: 1 (a sketch that lets its points be placed) unless
                           // a rule of the control says otherwise.
                           slotMember(ISwSketch::iid, u"SketchCall47", {}, 0,
                                      [](autoCallC& call) {
                                        call.setResult(_variant_t(sketchStatus(call.object())));
                                        return S_OK;
                                      }),
                           sketchRelationMembers(), treeItemMembers(), featureFacesMember(), dimensions(),
                           creationFeatureMembers(), mateReferenceMembers(), connectionFeatureMember(),
                           patternFeatureMembers(), mateBuildFeatureMembers()),
      .onCreate =
          [](autoObjectC& feature) {
            // The child names added here must agree with the names in the schema's collection
            // fields below, because both mean the same collections. The plane and sketch
            // interfaces are not attached here, since a new feature has no TypeName yet.
            cadauto::attachView<SwFeatureViewC>(feature);
            attachTreeItem(feature);
            feature.addChild("subFeatures", featuresClass());
            feature.addChild("points", sketchPointsClass());
            feature.addChild("relations", relationsClass());
            makeAttributeParameters(feature);
            feature.addChild("segments", sketchSegmentsClass());
            makeDimensions(feature);
          },
      .schema = {"SWFEATURE",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::property, "TYPE", "TypeName"},
                  {.kind = autoFieldS::property, .key = "PARAMETERS", .name = "Parameters", .optional = true},
                  {.kind = autoFieldS::collection,
                   .key = "SUBFEATURES",
                   .name = "subFeatures",
                   .itemClass = &cls,
                   .optional = true},
                  {.kind = autoFieldS::collection,
                   .key = "POINTS",
                   .name = "points",
                   .itemClass = &sketchPointClass(),
                   .optional = true},
                  {.kind = autoFieldS::property, .key = "TRANSFORM", .name = "Transform", .optional = true},
                  {.kind = autoFieldS::collection,
                   .key = "RELATIONS",
                   .name = "relations",
                   .itemClass = &relationClass(),
                   .optional = true},
                  {.kind = autoFieldS::collection,
                   .key = "SEGMENTS",
                   .name = "segments",
                   .itemClass = &sketchSegmentClass(),
                   .optional = true},
                  attributeParametersField(),
                  featureDimensionsField(),
                  creationFeatureFields()[0],
                  creationFeatureFields()[1],
                  creationFeatureFields()[2],
                  patternFeatureFields()[0],
                  patternFeatureFields()[1],
                  patternFeatureFields()[2],
                  patternFeatureFields()[3],
                  patternFeatureFields()[4]}},
  };
  return cls;
}

const autoClassS& featuresClass() {
  static const autoClassS cls{.name = "SwFeatures"};
  return cls;
}

const autoClassS& configurationClass() {
  static const autoClassS cls{
      .name = "SwConfiguration",
      .interfaces = {ISwConfiguration::iid},
      .members =
          cadauto::members(bagGetter(ISwConfiguration::iid, u"GetName", "Name"), rootComponentMember()),
      .onCreate =
          [](autoObjectC& configuration) { cadauto::attachView<SwConfigurationViewC>(configuration); },
      .schema = {"SWCONFIGURATION",
                 [] {
                   // A lambda called on the spot, because a braced list cannot join two field
                   // lists. The configuration's own fields come first and the parameter fields
                   // follow.
                   std::vector<autoFieldS> fields = configurationFields();
                   for (autoFieldS& field : configurationParameterFields())
                     fields.push_back(std::move(field));
                   return fields;
                 }()},
  };
  return cls;
}

const autoClassS& configurationsClass() {
  static const autoClassS cls{.name = "SwConfigurations"};
  return cls;
}

// ---- the objects a document hands out ----

const autoClassS& viewClass() {
  static const autoClassS cls{
      .name = "SwModelView",
      .interfaces = {ISwModelView::iid},
      .members = cadauto::members(bagSetter(ISwModelView::iid, u"SetViewFlag", "Flag", VT_BOOL)),
      .onCreate = [](autoObjectC& view) { cadauto::attachView<SwModelViewViewC>(view); },
  };
  return cls;
}

const autoClassS& featureManagerClass() {
  static const autoClassS cls{
      .name = "SwFeatureManager",
      .interfaces = {ISwFeatureManager::iid},
      .members = cadauto::members(bagSetter(ISwFeatureManager::iid, u"SetCreationFlag", "Flag", VT_BOOL),
                                  featureFolderMember(), creationObjectMembers(), connectionCreationMember(),
                                  pipingPointMember(), patternCreationMembers(), sweepMembers()),
      .onCreate = [](autoObjectC& creation) { cadauto::attachView<SwFeatureManagerViewC>(creation); },
  };
  return cls;
}

// The feature of that name (exactly) among the items of list and their sub-features, or null.
autoObjectC* featureNamed(autoObjectC& list, const std::u16string& name) {
  // Searches depth first: a feature is compared, then its sub-features, then its next sibling.
  // With duplicate names the first in that order wins, so a sub-feature "X" of the first feature
  // is found before a top-level "X" placed second. An empty name would match a feature that has no
  // name, so callers that may hold an empty one test for it first.
  for (size_t k = 1; k <= list.count(); ++k) {
    autoObjectC* feature = list.item(k);
    if (text(feature->property("Name")) == name) return feature;
    if (autoObjectC* below = featureNamed(*feature->child("subFeatures"), name)) return below;
  }
  return nullptr;
}

// The parts of a selection name between its "@"s.
std::vector<std::u16string> nameParts(const std::u16string& name) {
  // Starts with one empty part, so parts.back() is valid from the first character.
  // "Point1@Sketch1" gives {"Point1", "Sketch1"}, "A@" gives {"A", ""} and an empty name gives one
  // empty part; the result is never empty.
  std::vector<std::u16string> parts(1);
  for (const char16_t c : name) {
    if (c == u'@') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

bool isSketch(const autoObjectC* feature) {
  // Null counts as no sketch, so callers pass the answer of a search straight in.
  return feature && text(feature->property("TypeName")) == u"ProfileFeature";
}

// The point of the sketch named "Point1", "Point2", ... by its place among the sketch's points,
// or null.
autoObjectC* sketchPointNamed(autoObjectC& sketch, const std::u16string& name) {
  const std::u16string_view prefix = u"Point";
  // After the prefix come one to six digits, the first not 0. Each point therefore has a single
  // spelling ("Point01" and "Point0" are refused), and the number stays at or below 999999, so it
  // cannot overflow.
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 6 || name.compare(0, 5, prefix) != 0 ||
      name[prefix.size()] == u'0')
    return nullptr;
  size_t place = 0;
  for (size_t k = prefix.size(); k < name.size(); ++k) {
    if (name[k] < u'0' || name[k] > u'9') return nullptr;
    // Builds the number digit by digit: "Point12" gives 1, then 1 * 10 + 2 = 12, the place of the
    // point counted from 1.
    place = place * 10 + static_cast<size_t>(name[k] - u'0');
  }
  return sketch.child("points")->item(place);
}

// The object of a selection entry as the selection keeps it: "Point1@Sketch1" a sketch's point,
// any other a feature's name; null when the document no longer holds it.
autoObjectC* selectedObject(autoObjectC& document, const std::u16string& entry) {
  // Faces and picks are tried before the entry is read as a name, so an entry that could be both
  // resolves to its pick. The selection holds text and not pointers: the object is looked up
  // afresh on each call, and an entry whose feature is gone or renamed gives null instead of a
  // dangling pointer.
  if (autoObjectC* face = selectedFace(document, entry)) return face;
  if (autoObjectC* picked = pickedObject(document, entry)) return picked;
  const std::vector<std::u16string> parts = nameParts(entry);
  // The last part names the feature in either form: "Point1@Sketch1" finds Sketch1 first and then
  // its first point, while a lone "Plane1" is the feature itself.
  autoObjectC* feature = featureNamed(*document.child("features"), parts.back());
  if (parts.size() == 1) return feature;
  return parts.size() == 2 && isSketch(feature) ? sketchPointNamed(*feature, parts[0]) : nullptr;
}

// "Point1@Sketch1@C@T" (T the title without its extension, which may be left out): the point of
// the sketch of the document that the component C shows, as a pick of C (type 11); false when it
// names none.
bool selectQualifiedPoint(autoObjectC& document, std::vector<std::u16string> parts, bool append) {
  const std::u16string title = text(document.property("Title"));
  // A title "Assem1.SLDASM" is compared as "Assem1". For a title without a dot rfind gives npos
  // and substr keeps it whole. The test applies to four parts alone, so a three-part name keeps
  // its component.
  if (parts.size() == 4 && parts.back() == title.substr(0, title.rfind(u'.'))) parts.pop_back();
  if (parts.size() != 3) return false;
  for (autoObjectC* component : itemsOf(document.child("components"))) {
    // The first component of that name decides: if it shows no document, or the sketch or point is
    // not in it, the answer is false and no later component is tried.
    if (text(component->property("Name")) != parts[2]) continue;
    autoObjectC* shown = componentShownDocument(*component);
    autoObjectC* sketch = shown ? featureNamed(*shown->child("features"), parts[1]) : nullptr;
    autoObjectC* point = isSketch(sketch) ? sketchPointNamed(*sketch, parts[0]) : nullptr;
    if (!point) return false;
    // The point belongs to the component's document while the selection belongs to the assembly,
    // so it is recorded as a pick together with its component. A plain "Point1@Sketch1" entry
    // would be looked up among the assembly's own features.
    selectAsPick(document, *point, component, {0, 0, 0}, 11, append);
    return true;
  }
  return false;
}

// Selects what the name and type name in the document, added to the selection or in place of it;
// false, and the selection unchanged, when there is no such thing. The name may end in
// "@" and the document's title ("Sketch1@Part1"). Type "SKETCHPOINT": "Point1@Sketch1" is that
// sketch's point, "Point1" the active sketch's ("EXTSKETCHPOINT" too when the name is
// "Point<n>@<sketch>"); "PLANE" only a "RefPlane" feature of the name,
// "SKETCH" only a "ProfileFeature", any other type any feature. The point is not looked at.
bool selectNamed(autoObjectC& document, const std::u16string& name, const std::u16string& type, bool append) {
  // Finds the object first and changes the selection last, which is what keeps the selection as it
  // was on failure. Plain features and points end up as a text entry here; components and names
  // that reach into a component go through helpers.
  std::vector<std::u16string> parts = nameParts(name);
  // Compares with the whole title, and only when something stands before it, so a name that merely
  // equals the title is still searched as a name. In a document titled "Part1", "Sketch1@Part1"
  // becomes "Sketch1".
  if (parts.size() > 1 && parts.back() == text(document.property("Title"))) parts.pop_back();
  autoObjectC* features = document.child("features");
  std::u16string entry;
  if (type == u"COMPONENT") {
    // A component of the assembly by its name, as a pick of itself.
    autoObjectC* components = parts.size() == 1 ? document.child("components") : nullptr;
    // itemsOf answers an empty list for null, so a name with several parts, or a document without
    // components, passes the loop and ends at false. The name is not tried as a feature after
    // that.
    for (autoObjectC* component : itemsOf(components))
      if (text(component->property("Name")) == parts[0]) {
        selectAsPick(document, *component, component, {0, 0, 0}, componentPickType, append);
        return true;
      }
    return false;
  }
  // "EXTSKETCHPOINT" names a sketch's point as "Point<n>@<sketch>" (of a component:
  // "Point<n>@<sketch>@<component>"), else any feature.
  const bool point = type == u"SKETCHPOINT" || (type == u"EXTSKETCHPOINT" && parts.size() >= 2 &&
                                                parts[0].compare(0, 5, u"Point") == 0);
  if (point) {
    // More than two parts left means that a component is named. The exact title is already off by
    // now; selectQualifiedPoint removes one given without its extension.
    if (parts.size() > 2) return selectQualifiedPoint(document, parts, append);
    const std::u16string sketchName = parts.size() == 2   ? parts[1]
                                      : parts.size() == 1 ? text(document.property("ActiveSketch"))
                                                          : u"";
    // The empty name must not reach featureNamed, where it could match a feature without a name.
    // It is empty when no sketch is open for editing.
    autoObjectC* sketch = sketchName.empty() ? nullptr : featureNamed(*features, sketchName);
    if (!isSketch(sketch) || !sketchPointNamed(*sketch, parts[0])) return false;
    // The sketch's name is written into the entry even when the caller left it out. With "Sketch2"
    // active, "Point1" is stored as "Point1@Sketch2", so the entry still means the same point
    // after another sketch is opened.
    entry = parts[0] + u"@" + sketchName;
  } else {
    autoObjectC* feature = parts.size() == 1 ? featureNamed(*features, parts[0]) : nullptr;
    // What is left of a several-part name after the title came off is not a feature of this
    // document, so selectQualified gets the parts and its answer stands.
    if (!feature && parts.size() > 1) return selectQualified(document, parts, type, append);
    const std::u16string kind = feature ? text(feature->property("TypeName")) : u"";
    if (!feature || (type == u"PLANE" && kind != u"RefPlane") ||
        (type == u"SKETCH" && kind != u"ProfileFeature"))
      return false;
    entry = parts[0];
  }
  autoObjectC* selection = document.child("selection");
  // Replacing starts from an empty text, adding from the entries already there. Adding does not
  // look for duplicates: the same name selected twice is two entries and counts twice.
  const std::u16string before = append ? text(selection->property("Selected")) : std::u16string();
  // The closing line feed is part of the format, since selectedNames reads an entry only up to
  // one. Adding "Sketch1" to "Plane1\n" gives "Plane1\nSketch1\n".
  selection->setProperty("Selected", _variant_t((before + entry + u"\n").c_str()));
  return true;
}

// Shared body of the three select-by-name members of the document, which differ only in append. A
// name that is not found is answered as false with S_OK, not as a failed call.
HRESULT selectByName(autoCallC& call, bool append) {
  call.setResult(
      _variant_t(selectNamed(call.object(), text(call.argument(0)), text(call.argument(1)), append)));
  return S_OK;
}

// The first three numbers of an array of doubles or of VARIANTs (exactly three when exact), or
// false for anything else.
bool firstNumbers(const VARIANT& value, double numbers[3], bool exact) {
  // Accepts the array forms that automation clients pass: doubles, or VARIANTs that convert to a
  // double. On false the output may be partly written, so callers must not read it then.
  if (!(value.vt & VT_ARRAY) || !value.parray) return false;
  LONG low = 0, high = -1;
  if (FAILED(SafeArrayGetLBound(value.parray, 1, &low)) ||
      FAILED(SafeArrayGetUBound(value.parray, 1, &high)) || (exact ? high - low != 2 : high - low < 2))
    return false;
  for (LONG k = 0; k < 3; ++k) {
    // Indexes run from the array's own lower bound, which need not be 0: an array from 1 to 3 is
    // read at 1, 2 and 3.
    LONG at = low + k;
    _variant_t element;
    const VARTYPE type = value.vt & VT_TYPEMASK;
    HRESULT status = S_OK;
    if (type == VT_VARIANT) {
      status = SafeArrayGetElement(value.parray, &at, &element);
    } else if (type == VT_R8) {
      double number = 0;
      status = SafeArrayGetElement(value.parray, &at, &number);
      element = number;
    } else {
      return false;
    }
    // Converts in place, so a VARIANT holding the integer 3 counts as 3.0, and one that cannot
    // become a double fails the whole array.
    if (FAILED(status) || FAILED(VariantChangeType(&element, &element, 0, VT_R8))) return false;
    numbers[k] = element.dblVal;
  }
  return true;
}

// A point given as an array of three numbers; false for anything else.
bool pointOf(const VARIANT& value, double point[3]) { return firstNumbers(value, point, true); }

// The point of an entity the measure takes: a reference plane's (its parameters 0 to 2) or an
// origin's (0, 0, 0, in its document's coordinates); false for anything else.
bool entityPointOf(const VARIANT& entity, double point[3]) {
  autoObjectC* feature = objectOf(entity);
  // A class description is a single static object, so comparing addresses tells whether the object
  // is a feature. Objects of other classes, and values that hold no object, end here.
  if (!feature || &feature->cls() != &featureClass()) return false;
  const std::u16string type = text(feature->property("TypeName"));
  if (type == u"OriginProfileFeature") {
    point[0] = point[1] = point[2] = 0;
    return true;
  }
  // Not exact, because a plane's parameters hold nine numbers (see planeThrough), of which the
  // first three are its point.
  return type == u"RefPlane" && firstNumbers(feature->property("Parameters"), point, false);
}

// The measure: the distance between the points of two entities, each a reference plane or an
// origin. Other entities, or another count of them, are not measured: the calculation answers false and the
// distance is 0.
const autoClassS& measureClass() {
  static const autoClassS cls{
      .name = "SwMeasure",
      .interfaces = {ISwMeasure::iid},
      .members = cadauto::members(
          slotMember(
              ISwMeasure::iid, u"Calculate", {VT_VARIANT}, 1,
              [](autoCallC& call) {
                const VARIANT& entities = call.argument(0);
                double points[2][3];
                bool measured = false;
                LONG low = 0, high = -1;
                // Takes exactly two elements in an array of VARIANTs or of dispatch pointers;
                // another element type or length leaves measured false and skips the loop.
                if ((entities.vt == (VT_ARRAY | VT_VARIANT) || entities.vt == (VT_ARRAY | VT_DISPATCH)) &&
                    entities.parray && SUCCEEDED(SafeArrayGetLBound(entities.parray, 1, &low)) &&
                    SUCCEEDED(SafeArrayGetUBound(entities.parray, 1, &high)) && high - low == 1) {
                  measured = true;
                  // Testing measured in the loop condition stops at the first entity without a
                  // point, so the points are read below only when both were filled.
                  for (LONG k = 0; k < 2 && measured; ++k) {
                    LONG at = low + k;
                    _variant_t element;
                    if (entities.vt == (VT_ARRAY | VT_VARIANT)) {
                      measured = SUCCEEDED(SafeArrayGetElement(entities.parray, &at, &element));
                    } else {
                      IDispatch* object = nullptr;
                      measured = SUCCEEDED(SafeArrayGetElement(entities.parray, &at, &object));
                      // SafeArrayGetElement adds a reference to the pointer it copies out. Passing
                      // false lets the variant take over that reference without adding another, so
                      // it is released once, when element goes out of scope.
                      if (measured) element = _variant_t(object, false);
                    }
                    measured = measured && entityPointOf(element, points[k]);
                  }
                }
                double distance = 0;
                if (measured)
                  for (size_t k = 0; k < 3; ++k)
                    distance += (points[1][k] - points[0][k]) * (points[1][k] - points[0][k]);
                // Written on failure as well, so GetDistance cannot answer the result of an
                // earlier calculation. Points (0, 0, 0) and (0, 3, 4) sum to 25 and store 5.
                call.object().setProperty("Distance", _variant_t(measured ? std::sqrt(distance) : 0.0));
                call.setResult(_variant_t(measured));
                return S_OK;
              }),
          slotMember(ISwMeasure::iid, u"GetDistance", {}, 0,
                     [](autoCallC& call) {
                       // Before the first calculation the bag holds no double here, and 0.0 is
                       // answered.
                       const VARIANT& distance = call.object().property("Distance");
                       call.setResult(distance.vt == VT_R8 ? _variant_t(distance) : _variant_t(0.0));
                       return S_OK;
                     })),
      .onCreate = [](autoObjectC& measure) { cadauto::attachView<SwMeasureViewC>(measure); },
  };
  return cls;
}

// The extension: selection by name and type through its document, and the document's measure.
const autoClassS& extensionClass() {
  static const autoClassS cls{
      .name = "SwModelDocExtension",
      .interfaces = {ISwModelDocExtension::iid},
      .members = cadauto::members(
          slotMember(ISwModelDocExtension::iid, u"SelectByID2",
                     {VT_BSTR, VT_BSTR, VT_R8, VT_R8, VT_R8, VT_BOOL, VT_I4, VT_VARIANT, VT_I4}, 8,
                     [](autoCallC& call) {
                       // The extension has no document pointer; documentOf climbs its parents to
                       // find it, and without one the answer is false. The handler reads the name,
                       // the type and the append flag (argument 5). Eight arguments are required,
                       // so the ninth may be left out.
                       autoObjectC* document = documentOf(&call.object());
                       call.setResult(_variant_t(
                           document && selectNamed(*document, text(call.argument(0)), text(call.argument(1)),
                                                   call.argument(5).boolVal != VARIANT_FALSE)));
                       return S_OK;
                     }),
          slotMember(ISwModelDocExtension::iid, u"CreateMeasure", {}, 0,
                     [](autoCallC& call) {
                       // Answers the one measure made with the extension, not a new one, so
                       // callers of the same document share its last distance.
                       call.setResult(call.object().child("measure"));
                       return S_OK;
                     }),
          propertyManagerMember(), massPropertyMember(), designTablePresenceMember()),
      .onCreate =
          [](autoObjectC& extension) {
            cadauto::attachView<SwModelDocExtensionViewC>(extension);
            extension.addChild("measure", measureClass());
          },
  };
  return cls;
}

// The selection: the names of the selected features, each ended by a line feed, in the bag.
std::vector<std::u16string> selectedNames(const autoObjectC& selection) {
  std::vector<std::u16string> names;
  // Cuts at the line feeds: "A\nB\n" gives "A" and "B", and the search from the end finds no more.
  // Text after the last line feed is dropped, and a cleared selection gives an empty list.
  const std::u16string all = text(selection.property("Selected"));
  size_t from = 0;
  for (size_t end = all.find(u'\n'); end != std::u16string::npos; end = all.find(u'\n', from)) {
    names.push_back(all.substr(from, end - from));
    from = end + 1;
  }
  return names;
}

const autoClassS& selectionClass() {
  static const autoClassS cls{
      .name = "SwSelectionManager",
      .interfaces = {ISwSelectionManager::iid},
      .members = cadauto::members(
          slotMember(ISwSelectionManager::iid, u"GetSelectedObjectCount", {}, 0,
                     [](autoCallC& call) {
                       // Counts entries, not objects: an entry whose feature is gone still counts,
                       // although GetSelectedObject answers null for it.
                       call.setResult(_variant_t(static_cast<long>(selectedNames(call.object()).size())));
                       return S_OK;
                     }),
          slotMember(ISwSelectionManager::iid, u"GetSelectedObject", {VT_I4}, 1,
                     [](autoCallC& call) {
                       const std::vector<std::u16string> names = selectedNames(call.object());
                       const long index = call.argument(0).lVal;
                       autoObjectC* document = documentOf(&call.object());
                       // The index counts from 1. The comparison is made in signed long, so a
                       // negative or zero index is refused before it reaches names[index - 1].
                       call.setResult(index >= 1 && index <= static_cast<long>(names.size()) && document
                                          ? selectedObject(*document, names[index - 1])
                                          : nullptr);
                       return S_OK;
                     }),
          selectionPickMembers()),
      .onCreate = [](autoObjectC& selection) { cadauto::attachView<SwSelectionManagerViewC>(selection); },
  };
  return cls;
}

// ---- documents ----

// Three points as the plane's parameters: its point, its first direction and its normal (each
// unit); empty when the points lie on one line.
bool planeThrough(const double p[3][3], std::vector<double>& parameters) {
  // u runs from the first point to the second, v from the first to the third, and their cross
  // product n is the normal. Swapping the last two points turns the normal round.
  double u[3], v[3], n[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = p[1][k] - p[0][k];
    v[k] = p[2][k] - p[0][k];
  }
  n[0] = u[1] * v[2] - u[2] * v[1];
  n[1] = u[2] * v[0] - u[0] * v[2];
  n[2] = u[0] * v[1] - u[1] * v[0];
  const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  // Written as not greater than zero, so that NaN coordinates are refused along with points on one
  // line. It also keeps the divisions below from dividing by zero.
  if (!(nl > 0) || !(ul > 0)) return false;
  // The points (0, 0, 0), (2, 0, 0), (0, 3, 0) give n = (0, 0, 6) and so the parameters 0, 0, 0,
  // 1, 0, 0, 0, 0, 1. Readers rely on this order: entityPointOf takes the first three numbers as
  // the plane's point.
  parameters = {p[0][0], p[0][1], p[0][2], u[0] / ul, u[1] / ul, u[2] / ul, n[0] / nl, n[1] / nl, n[2] / nl};
  return true;
}

// The members common to parts, assemblies and drawings; documentClass joins them with each kind's
// own. Handlers find the document through the call, so the same list serves the three classes.
std::vector<autoMemberS> documentMembers() {
  const IID& doc = ISwModelDoc::iid;
  const auto child = [](const char16_t* method, const char* name) {
    return slotMember(ISwModelDoc::iid, method, {}, 0, [name](autoCallC& call) {
      call.setResult(call.object().child(name));
      return S_OK;
    });
  };
  // Makes a member that accepts a call, keeps its first argument in the bag and sets no result.
  // With no arguments nothing is stored, which is why such members pass an empty key.
  const auto record = [](const char16_t* method, std::string key, std::vector<VARTYPE> arguments) {
    // Read before the list is moved from in the next statement; the size of a moved-from vector
    // cannot be relied on.
    const size_t count = arguments.size();
    return slotMember(ISwModelDoc::iid, method, std::move(arguments), count, [key, count](autoCallC& call) {
      if (count) call.object().setProperty(key, _variant_t(call.argument(0)));
      return S_OK;
    });
  };
  return cadauto::members(
      child(u"SelectionManager", "selection"), child(u"ActiveView", "view"),
      bagGetter(doc, u"GetTitle", "Title"), bagGetter(doc, u"GetPathName", "Path"),
      bagGetter(doc, u"GetType", "DocumentType"),
      slotMember(doc, u"CreatePlaneThroughThreePoints", {VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_BOOL}, 4,
                 [](autoCallC& call) {
                   double points[3][3];
                   std::vector<double> parameters;
                   // The three points are read before anything is made, so a bad argument leaves
                   // the document untouched. It fails the call with a type mismatch and reports
                   // the argument's position, if the caller asked for it; points on one line are a
                   // normal call that answers false.
                   for (size_t k = 0; k < 3; ++k)
                     if (!pointOf(call.argument(k), points[k])) {
                       if (call.argumentError()) *call.argumentError() = call.position(k);
                       return DISP_E_TYPEMISMATCH;
                     }
                   if (!planeThrough(points, parameters)) {
                     call.setResult(_variant_t(false));
                     return S_OK;
                   }
                   autoObjectC& document = call.object();
                   // The count of planes made is kept in the document's bag and not taken from the
                   // number of features, so removing a plane does not bring its number back.
                   // Without a stored count the first plane is "Plane1".
                   const long number = document.property("PlanesMade").vt == VT_I4
                                           ? document.property("PlanesMade").lVal + 1
                                           : 1;
                   document.setProperty("PlanesMade", _variant_t(number));
                   autoObjectC* plane = document.child("features")->addItem(featureClass());
                   plane->setProperty("Name", _variant_t(("Plane" + std::to_string(number)).c_str()));
                   plane->setProperty("TypeName", _variant_t(u"RefPlane"));
                   plane->setProperty("Parameters", doubleArray(parameters));
                   // Comes after TypeName is set, because attachPlane reads it to choose the
                   // interface.
                   attachPlane(*plane);
                   call.setResult(_variant_t(true));
                   return S_OK;
                 }),
      bagGetter(doc, u"GetDocumentFlagB", "FlagB"), bagSetter(doc, u"SetDocumentFlagB", "FlagB", VT_BOOL),
      bagGetter(doc, u"GetDocumentFlagA", "FlagA"), bagSetter(doc, u"SetDocumentFlagA", "FlagA", VT_BOOL),
      record(u"DocumentCall240", "Call240", {VT_BOOL}),
      slotMember(doc, u"FirstFeature", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(call.object().child("features")->item(1));
                   return S_OK;
                 }),
      slotMember(doc, u"GetActiveConfiguration", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(activeConfiguration(call.object()));
                   return S_OK;
                 }),
      slotMember(doc, u"ShowNamedView", {VT_BSTR, VT_I4}, 2,
                 [](autoCallC& call) {
                   call.object().setProperty("NamedView", _variant_t(call.argument(0)));
                   return S_OK;
                 }),
      record(u"DocumentCall389", "Call389", {VT_I4}), record(u"DocumentCall390", "", {}),
      record(u"DocumentCall410", "Call410", {VT_I4}), record(u"DocumentCall655", "Call655", {VT_BOOL}),
      customPropertyMembers(), record(u"DocumentCall167", "", {}), record(u"DocumentCall168", "", {}),
      slotMember(doc, u"GetNext", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(nextItem(call.object()));
                   return S_OK;
                 }),
      record(u"ViewZoomToFit", "", {}),
      slotMember(doc, u"ClearSelection", {VT_BOOL}, 1,
                 [](autoCallC& call) {
                   // The argument is not looked at: the whole selection is emptied whichever value
                   // is passed.
                   call.object().child("selection")->setProperty("Selected", _variant_t(u""));
                   return S_OK;
                 }),
      child(u"FeatureManager", "featureManager"), child(u"Extension", "extension"), featureTreeRootMember(),
      rayMembers(), configurationDocumentMembers(), checkinDocumentMembers(), mateDocumentMembers(),
      // Selection by name and type (selectNamed), added to the selection (799; 193 and 194 below
      // replace it and add to it).
      slotMember(doc, u"SelectByName", {VT_BSTR, VT_BSTR, VT_R8, VT_R8, VT_R8}, 5,
                 [](autoCallC& call) { return selectByName(call, true); }),
      // Opens the first selected feature for editing when it is a sketch; nothing else changes.
      slotMember(doc, u"EditSketch", {}, 0,
                 [](autoCallC& call) {
                   autoObjectC& document = call.object();
                   const std::vector<std::u16string> names = selectedNames(*document.child("selection"));
                   autoObjectC* sketch = names.empty() ? nullptr : selectedObject(document, names[0]);
                   // Stores the entry's text and not the object, so activeSketchOf looks the
                   // sketch up again each time. The entry may be a pick of a component's sketch,
                   // which that method resolves as well.
                   if (isSketch(sketch)) document.setProperty("ActiveSketch", _variant_t(names[0].c_str()));
                   return S_OK;
                 }),
      slotMember(doc, u"GetActiveSketch2", {}, 0,
                 [](autoCallC& call) {
                   autoObjectC& document = call.object();
                   call.setResult(activeSketchOf(document));
                   return S_OK;
                 }),
      slotMember(doc, u"EditRebuild3", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(_variant_t(true));
                   return S_OK;
                 }),
      sketchDrawingMembers(), creationDocumentMembers(), ellipseMembers(), offsetPlaneMembers(),
      partBuildDocumentMembers(), connectionGeometryDocumentMembers(),
      // Selection by name and type (selectNamed), in place of the selection and added to it.
      slotMember(doc, u"SelectByNameReplacing", {VT_BSTR, VT_BSTR, VT_R8, VT_R8, VT_R8}, 5,
                 [](autoCallC& call) { return selectByName(call, false); }),
      slotMember(doc, u"SelectByNameAdding", {VT_BSTR, VT_BSTR, VT_R8, VT_R8, VT_R8}, 5,
                 [](autoCallC& call) { return selectByName(call, true); }),
      patternDocumentMembers(), threeDSketchMember(), checkoutDocumentMembers(), mateBuildDocumentMembers());
}

// Runs first in the onCreate of the three document classes, before the children of the kind
// itself. Handlers fetch these children by name and use some without a null check, such as
// "selection" and "features", so a renamed child must be renamed there too.
void makeDocumentChildren(autoObjectC& document) {
  cadauto::attachView<SwModelDocViewC>(document);
  document.addChild("selection", selectionClass());
  document.addChild("view", viewClass());
  document.addChild("featureManager", featureManagerClass());
  document.addChild("extension", extensionClass());
  document.addChild("features", featuresClass());
  document.addChild("configurations", configurationsClass());
  makeCustomProperties(document);
  makeSummary(document);
}

// The form of a document: its title, features and configurations, then a part's bodies or an
// assembly's components, then its custom properties and its summary information (the last three
// optional, so that a file without them keeps its form).
cadauto::autoSchemaS documentSchema(std::string key, autoFieldS own) {
  // The key names the root element of the document's file, and fileType compares against it to
  // tell the kinds apart, so the three keys must differ. The field passed as own is the one that
  // belongs to the kind, placed after the configurations.
  cadauto::autoSchemaS schema{
      std::move(key),
      {{autoFieldS::property, "TITLE", "Title"},
       {.kind = autoFieldS::collection, .key = "FEATURES", .name = "features", .itemClass = &featureClass()},
       {.kind = autoFieldS::collection,
        .key = "CONFIGURATIONS",
        .name = "configurations",
        .itemClass = &configurationClass()},
       std::move(own),
       {.kind = autoFieldS::collection,
        .key = "CUSTOMPROPERTIES",
        .name = "customProperties",
        .itemClass = &customPropertyClass(),
        .optional = true}}};
  for (autoFieldS& field : checkinDocumentFields()) schema.fields.push_back(std::move(field));
  schema.fields.push_back(summaryField());
  schema.fields.push_back(documentBoxField());
  for (autoFieldS& field : partBuildFields()) schema.fields.push_back(std::move(field));
  for (autoFieldS& field : checkoutDocumentFields()) schema.fields.push_back(std::move(field));
  return schema;
}

// Gives each plane of the list and its sub-features its reference-plane interface (after a read).
void attachPlanes(autoObjectC& list) {
  // A feature's type comes from the file, so its extra interfaces can be chosen only once the file
  // is read. The recursion covers planes and sketches nested at any depth.
  for (size_t k = 1; k <= list.count(); ++k) {
    attachPlane(*list.item(k));
    attachPlanes(*list.item(k)->child("subFeatures"));
  }
}

// ---- the application ----

autoRefC& runningApplication() {
  // Held on the heap and not deleted, so no static destructor releases the application while the
  // process is ending.
  static autoRefC* held = new autoRefC;
  return *held;
}
// A document of the type read from path into the application's documents: null with a message.
autoObjectC* readDocument(autoObjectC& app, const std::string& path, long type, std::string& error) {
  autoObjectC* documents = app.child("documents");
  // The number is taken before the file is read, and a failed read does not return it: if "doc1"
  // cannot be filled, the next document is "doc2".
  const std::string name = "doc" + std::to_string(++standin().documentsMade);
  autoObjectC* document = documents->addItem(documentClass(type), name);
  if (!document) {
    error = "no document";
    return nullptr;
  }
  // The document must be in the collection before it is filled, so a failed read has to take it
  // out again. Otherwise a half-read document would be counted and found by GetFirstDocument.
  if (!fillDocument(*document, path, type, error)) {
    (void)documents->removeItem(document);
    return nullptr;
  }
  return document;
}

// A new document in the application from the template file at path, titled "Part1", "Part2", ...
// or "Assem1", ...; null with a message for a path that holds no template.
autoObjectC* documentFromTemplate(autoObjectC& app, const std::string& path, std::string& error) {
  // An empty path or a file that is no document gives type 0, and nothing is created. For a known
  // type the message comes from readDocument instead.
  const long type = path.empty() ? 0 : fileType(path);
  autoObjectC* document = type ? readDocument(app, path, type, error) : nullptr;
  if (!type) error = "no document";
  if (!document) return nullptr;
  // A reference to the counter of the document's kind, so the increment below changes the shared
  // state and not a copy.
  long& made = type == typeAssembly  ? standin().assembliesMade
               : type == typeDrawing ? standin().drawingsMade
                                     : standin().partsMade;
  const char* prefix = type == typeAssembly ? "Assem" : type == typeDrawing ? "Draw" : "Part";
  // Replaces the title read from the template. It comes after the failure test, so a template that
  // cannot be read uses up no number: the first part that succeeds is "Part1".
  document->setProperty("Title", _variant_t((prefix + std::to_string(++made)).c_str()));
  return document;
}

const autoClassS& documentsClass() {
  static const autoClassS cls{.name = "SwDocuments"};
  return cls;
}

const autoClassS& applicationClassDescription() {
  const IID& app = ISwApplication::iid;
  static const autoClassS cls{
      .name = "SwApplication",
      .interfaces = {app},
      .members = cadauto::members(
          slotMember(app, u"GetUserPreferenceToggle", {VT_I4}, 1,
                     [](autoCallC& call) {
                       // Toggles and integer preferences have separate key prefixes, so toggle 5
                       // ("Toggle5") and preference 5 ("Preference5") do not overwrite each other.
                       // A toggle that was not set answers false.
                       const _variant_t value =
                           call.object().property("Toggle" + std::to_string(call.argument(0).lVal));
                       call.setResult(_variant_t(value.vt == VT_BOOL && value.boolVal != 0));
                       return S_OK;
                     }),
          slotMember(app, u"SetUserPreferenceToggle", {VT_I4, VT_BOOL}, 2,
                     [](autoCallC& call) {
                       call.object().setProperty("Toggle" + std::to_string(call.argument(0).lVal),
                                                 _variant_t(call.argument(1)));
                       return S_OK;
                     }),
          slotMember(app, u"GetUserPreferenceIntegerValue", {VT_I4}, 1,
                     [](autoCallC& call) {
                       const _variant_t value =
                           call.object().property("Preference" + std::to_string(call.argument(0).lVal));
                       // A preference without a stored integer answers 0.
                       call.setResult(_variant_t(value.vt == VT_I4 ? value.lVal : 0L));
                       return S_OK;
                     }),
          slotMember(app, u"SetUserPreferenceIntegerValue", {VT_I4, VT_I4}, 2,
                     [](autoCallC& call) {
                       call.object().setProperty("Preference" + std::to_string(call.argument(0).lVal),
                                                 _variant_t(call.argument(1)));
                       call.setResult(_variant_t(true));
                       return S_OK;
                     }),
          // The exit request: the application quits as the control file's EXIT says (swServer.cpp).
          slotMember(app, u"ExitApp", {}, 0, swserver::exitHandler(&standin().runningCookie)),
          slotMember(app, u"GetFirstDocument", {}, 0,
                     [](autoCallC& call) {
                       call.setResult(call.object().child("documents")->item(1));
                       return S_OK;
                     }),
          // Opens the document file at path (an open one of that path is answered again): null
          // and errors 2 for a path that holds no document of the type.
          slotMember(app, u"OpenDocument",
                     {VT_BSTR, VT_I4, VT_I4, VT_BSTR, VT_BYREF | VT_I4, VT_BYREF | VT_I4}, 4,
                     [](autoCallC& call) {
                       autoObjectC& self = call.object();
                       const std::string path = utf8(call.argument(0));
                       const long type = call.argument(1).lVal;
                       // Both error outputs are cleared before the search, so the early return for
                       // an open document reports success too.
                       call.setOut(4, _variant_t(0L));
                       call.setOut(5, _variant_t(0L));
                       autoObjectC* documents = self.child("documents");
                       for (size_t k = 1; k <= documents->count(); ++k)
                         if (utf8(documents->item(k)->property("Path")) == path && !path.empty()) {
                           call.setResult(documents->item(k));
                           return S_OK;
                         }
                       std::string error;
                       autoObjectC* opened = nullptr;
                       // The file's own root element has to agree with the type asked for; opening
                       // a part file as an assembly fails before any document is made.
                       if (!path.empty() && fileType(path) == type)
                         opened = readDocument(self, path, type, error);
                       if (!opened) {
                         // A failed open is still S_OK as a call: the caller learns of it from the
                         // null result and the error output.
                         call.setOut(4, _variant_t(fileNotFound));
                         call.setResult(static_cast<autoObjectC*>(nullptr));
                         return S_OK;
                       }
                       // Set only after a successful read, from the same argument that the search
                       // above compares, so a second open with the same text finds this document.
                       opened->setProperty("Path", _variant_t(call.argument(0)));
                       call.setResult(opened);
                       return S_OK;
                     }),
          mathUtilityMember(), attributeDefinitionMember(), documentPathMembers(), activeDocumentMember(),
          foreignFileMembers(), partBuildApplicationMembers(), launchApplicationMembers(),
          assemblyBuildApplicationMember(), documentByNameMember(),
          // A new document from the template file at path; the null object for a path that holds
          // no template. The paper size and sheet size are taken and not used (no drawings).
          slotMember(app, u"NewDocument", {VT_BSTR, VT_I4, VT_R8, VT_R8}, 4,
                     [](autoCallC& call) {
                       std::string error;
                       // The message is dropped here; the caller sees the null object and nothing
                       // more.
                       call.setResult(documentFromTemplate(call.object(), utf8(call.argument(0)), error));
                       return S_OK;
                     })),
      .onCreate =
          [](autoObjectC& app) {
            cadauto::attachView<SwApplicationViewC>(app);
            app.addChild("documents", documentsClass());
          },
  };
  return cls;
}

// A new application, registered as running, held by the stand-in.
win32::automationObjectC* startApplication() {
  // Held over the test and the creation, so two threads that ask at once get the same application.
  std::lock_guard<std::recursive_mutex> guard(control()->lock());
  if (!application()) {
    // Nothing is created from a slot table that fails its check. The application stays null, so
    // the next request runs the check again.
    const std::string wrong = cadauto::checkSlotTable(slotRows());
    if (!wrong.empty()) {
      std::fprintf(stderr, "solidworks: slot table: %s\n", wrong.c_str());
      return nullptr;
    }
    autoRefC made = autoObjectC::create(control(), applicationClassDescription(), "app");
    if (!made) return nullptr;
    (void)RegisterActiveObject(made->dispatch(), applicationClass, ACTIVEOBJECT_STRONG,
                               &standin().runningCookie);
    runningApplication() = made;
  }
  application()->dispatch()->AddRef();
  return static_cast<win32::automationObjectC*>(application()->dispatch());
}

// ---- the control table ----

// Copies text into buffer (size bytes, cut and ended by a zero); answers the bytes it needs.
int32_t copyOut(const std::string& text, char* buffer, int32_t size) {
  // A null buffer or a size of 0 just asks for the length. The answer includes the closing zero:
  // "abc" into 3 bytes writes "ab" and a zero and answers 4, so an answer above size tells the
  // caller that the text was cut.
  if (buffer && size > 0) {
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
  }
  return static_cast<int32_t>(text.size() + 1);
}

// Positions count from 1. Values below 1 are refused before the cast, which would turn a negative
// one into a huge index. Callers hold the control's lock, both for the lookup and while they use
// the document.
autoObjectC* openDocumentAt(int32_t position) {
  if (!application() || position < 1) return nullptr;
  return application()->child("documents")->item(static_cast<size_t>(position));
}

// Null names become empty ones. _bstr_t turns the narrow member name into UTF-16, and the fallback
// to u"" covers an empty _bstr_t whose pointer is null.
cadauto::autoRuleS ruleOf(const char* className, const char* member, int32_t call) {
  cadauto::autoRuleS rule;
  rule.className = className ? className : "";
  const _bstr_t name(member ? member : "");
  rule.member.assign(name.GetBSTR() ? name.GetBSTR() : u"", name.length());
  rule.call = call;
  return rule;
}

// Filled by position, so the order of the entries has to match the fields of swControlS. The
// lambdas capture nothing, which lets them convert to plain C function pointers. Return values
// differ by entry: writers answer 0 for success and 1 for failure, while the entry that makes a
// document answers its position, or 0 for failure.
const swControlS controlTable{
    [] {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      // The rules for sketch status, mates and placements are reset by calls of their own. The
      // entry does not close the open documents itself; another entry further down does that.
      control()->reset();
      resetSketchStatusRules();
      resetMateRules();
      resetPlacementRules();
    },
    [](const char* folder) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      standin().templateFolder = folder ? folder : "";
    },
    [](const char* className, const char* member, int32_t call, int32_t status) {
      cadauto::autoRuleS rule = ruleOf(className, member, call);
      // S_FALSE is no failure: the call runs and answers it.
      if (status == S_FALSE) rule.action = cadauto::autoRuleS::falseOk;
      rule.status = status;
      control()->addRule(std::move(rule));
    },
    [](const char* className, const char* member, int32_t call) {
      cadauto::autoRuleS rule = ruleOf(className, member, call);
      rule.action = cadauto::autoRuleS::nullResult;
      control()->addRule(std::move(rule));
    },
    [](const char* path) -> int32_t {
      std::string error;
      if (control()->writeJournal(path, error)) return 0;
      std::fprintf(stderr, "solidworks: %s\n", error.c_str());
      return 1;
    },
    [](const char* name) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      if (!application() || !name) return 0;
      const std::string path = (fs::path(standin().templateFolder) / name).string();
      std::string error;
      // The name is joined to the template folder first, so the folder has to be set before this
      // call. An empty folder leaves the name relative to the current directory.
      if (!documentFromTemplate(*application(), path, error)) {
        std::fprintf(stderr, "solidworks: template %s: %s\n", path.c_str(), error.c_str());
        return 0;
      }
      // The count serves as the new document's position, counted from 1 as openDocumentAt takes
      // it.
      return static_cast<int32_t>(application()->child("documents")->count());
    },
    []() -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      return application() ? static_cast<int32_t>(application()->child("documents")->count()) : 0;
    },
    [](int32_t position, const char* path) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      autoObjectC* document = openDocumentAt(position);
      std::string error;
      if (document && path && cadauto::saveDocument(*document, path, error)) return 0;
      std::fprintf(stderr, "solidworks: write %s: %s\n", path ? path : "",
                   document ? error.c_str() : "no document");
      return 1;
    },
    [](char* buffer, int32_t size) -> int32_t {
      std::string all;
      for (const auto& [name, count] : control()->ledger()) all += name + " " + std::to_string(count) + "\n";
      return copyOut(all, buffer, size);
    },
    [] {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      // Removes the documents from the last to the first and keeps the application running.
      // Without an application only the counters and the component documents are reset.
      if (autoObjectC* documents = application() ? application()->child("documents") : nullptr)
        while (documents->count()) (void)documents->removeItem(documents->item(documents->count()));
      // Back to 0, so the next documents are "Part1", "Assem1" and "doc1" again and a test sees
      // the same names whatever ran before it.
      standin().partsMade = standin().assembliesMade = standin().drawingsMade = standin().documentsMade = 0;
      resetComponentDocuments();
    },
    [](int32_t position, const char* owner, const char* shape, const double* values,
       int32_t count) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      autoObjectC* document = openDocumentAt(position);
      std::string error = document ? "" : "no document";
      // The count is checked first because the vector is built from values to values + count, and
      // a negative count would make that range run backwards. Null values are accepted with a
      // count of 0.
      if (document && shape && count >= 0 && (values || count == 0) &&
          attachSolid(*document, owner ? owner : "", shape, std::vector<double>(values, values + count),
                      error))
        return 0;
      std::fprintf(stderr, "solidworks: solid %s: %s\n", shape ? shape : "", error.c_str());
      return 1;
    },
    [](const char* className, const char* member, int32_t call, const double* values, int32_t count) {
      cadauto::autoRuleS rule = ruleOf(className, member, call);
      rule.action = cadauto::autoRuleS::result;
      // Null values or a count of 0 or less make the rule answer an empty array.
      rule.value = doubleArray(values && count > 0 ? std::vector<double>(values, values + count)
                                                   : std::vector<double>());
      control()->addRule(std::move(rule));
    },
    [](const char* className, const char* member, int32_t call, int32_t value) {
      cadauto::autoRuleS rule = ruleOf(className, member, call);
      rule.action = cadauto::autoRuleS::result;
      rule.value = _variant_t(static_cast<long>(value));
      control()->addRule(std::move(rule));
    },
    [](int32_t kind, int32_t atLeast, const char* entity, int32_t status) {
      addSketchStatusRule(kind, atLeast, entity ? entity : "", status);
    },
    [](int32_t position, const char* object, const char* component, const double* point,
       int32_t type) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      autoObjectC* document = openDocumentAt(position);
      std::string error = document ? "" : "no document";
      // Stands in for a pick without a point.
      const double origin[3] = {0, 0, 0};
      if (document && object &&
          addPick(*document, object, component ? component : "", point ? point : origin, type, error))
        return 0;
      std::fprintf(stderr, "solidworks: pick %s: %s\n", object ? object : "", error.c_str());
      return 1;
    },
    [](int32_t call, const char* component, const double* transform, int32_t count, int32_t error) {
      addMateRule(
          call, component ? component : "",
          transform && count > 0 ? std::vector<double>(transform, transform + count) : std::vector<double>(),
          error);
    },
    [](int32_t call, const char* component, const double* transform, int32_t count, int32_t state) {
      addPlacementRule(
          call, component ? component : "",
          transform && count > 0 ? std::vector<double>(transform, transform + count) : std::vector<double>(),
          state);
    },
};

}  // namespace

// The member of the interface's method, keyed by its row: its dispatch id is the interface's
// place in the table times 1000 plus the slot, its name the method's.
autoMemberS slotMember(const IID& iid, std::u16string_view method, std::vector<VARTYPE> arguments,
                       size_t required, cadauto::autoHandlerT handler) {
  // A member with no row in the slot table cannot be keyed, so the process stops with a message.
  // The class descriptions are built on first use, which is when a misspelled method name shows
  // up.
  const cadauto::slotRowS* row = cadauto::slotRowOf(slotRows(), iid, method);
  if (!row) {
    std::fprintf(stderr, "solidworks: no slot row for a member\n");
    std::abort();
  }
  DISPID base = 0;
  // Adds 1000 at each change of interface until the rows of iid begin. For rows A, A, B, C,
  // interface C passes two changes and gets 2000, so its slot 5 has the id 2005. This needs the
  // rows of one interface to stand together and the slots to stay below 1000; otherwise two
  // members could share an id.
  for (size_t k = 1; k < slotRows().size() && !IsEqualIID(slotRows()[k - 1].interfaceId, iid); ++k)
    if (!IsEqualIID(slotRows()[k].interfaceId, slotRows()[k - 1].interfaceId)) base += 1000;
  autoMemberS member{base + row->slot, std::u16string(method), autoKindE::method, std::move(arguments),
                     required,         std::move(handler)};
  // The interface and slot are kept beside the dispatch id, so one description serves both
  // early-bound calls and IDispatch.
  member.slot = autoMemberS::slotS{iid, row->slot};
  return member;
}

std::u16string text(const VARIANT& value) {
  // Takes the length from the BSTR, which may hold zeros inside. A value that is no string, or a
  // null BSTR, reads as empty, so callers compare property texts without checking the type first.
  return value.vt == VT_BSTR && value.bstrVal ? std::u16string(value.bstrVal, SysStringLen(value.bstrVal))
                                              : std::u16string();
}

const std::shared_ptr<cadauto::autoControlC>& control() { return module().control(); }

// The item after this one in its collection, or null.
autoObjectC* nextItem(autoObjectC& item) { return item.nextSibling(); }

// These give other sources the class descriptions, whose functions are local here. They return the
// same static objects, so comparing class addresses, as entityPointOf does, holds across sources.
const autoClassS& featureItemClass() { return featureClass(); }
const autoClassS& sketchPointItemClass() { return sketchPointClass(); }
const autoClassS& configurationItemClass() { return configurationClass(); }

autoObjectC* firstSelectedObject(autoObjectC& document) {
  const std::vector<std::u16string> names = selectedNames(*document.child("selection"));
  // Looks at the first entry alone: when its object is gone the answer is null, even if a later
  // entry would still resolve.
  return names.empty() ? nullptr : selectedObject(document, names[0]);
}

std::vector<std::u16string> selectionEntries(const autoObjectC& selection) {
  return selectedNames(selection);
}

autoObjectC* selectionEntryObject(autoObjectC& document, const std::u16string& entry) {
  return selectedObject(document, entry);
}

autoObjectC* activeSketchOf(autoObjectC& document) {
  const std::u16string name = text(document.property("ActiveSketch"));
  autoObjectC* sketch = name.empty() ? nullptr : featureNamed(*document.child("features"), name);
  // A component's sketch opened from the assembly is kept as its pick.
  if (!sketch && !name.empty()) sketch = pickedObject(document, name);
  // The final test covers both lookups, so a stored name that now belongs to a feature of another
  // type gives null.
  return isSketch(sketch) ? sketch : nullptr;
}

autoObjectC* featureWithName(autoObjectC& list, const std::u16string& name) {
  return featureNamed(list, name);
}

void attachFeatureInterfaces(autoObjectC& feature) { attachPlane(feature); }

// The objects as an array of objects.
_variant_t objectArray(const std::vector<autoObjectC*>& objects) {
  std::vector<_variant_t> values;
  // The variant made from an IDispatch pointer adds its own reference, so the values keep the
  // objects alive while the array is built.
  for (autoObjectC* object : objects) values.emplace_back(object->dispatch());
  return cadauto::arrayOf(VT_DISPATCH, values);
}

std::vector<autoObjectC*> itemsOf(const autoObjectC* collection) {
  std::vector<autoObjectC*> out;
  // Collections count from 1, and null gives an empty list. The list is a copy of the pointers,
  // which does not follow later additions or removals.
  for (size_t k = 1; collection && k <= collection->count(); ++k) out.push_back(collection->item(k));
  return out;
}

autoObjectC* objectOf(const VARIANT& value) {
  IUnknown* given = value.vt == VT_DISPATCH  ? value.pdispVal
                    : value.vt == VT_UNKNOWN ? value.punkVal
                                             : nullptr;
  // The value may be any of the object's interfaces; its IDispatch names the object.
  IDispatch* object = nullptr;
  if (!given || FAILED(given->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object))) || !object)
    return nullptr;
  autoObjectC* found = autoObjectC::fromDispatch(control(), object);
  // Gives back the reference that QueryInterface added. The returned pointer holds none, so the
  // caller must keep the value it came from while using the object.
  object->Release();
  return found;
}
// The document a feature or another of its objects belongs to.
autoObjectC* documentOf(autoObjectC* object) {
  // Starts with the object itself, so a document answers itself. The climb ends with null for an
  // object that has no document above it, such as the application.
  while (object && &object->cls() != &documentClass(typePart) &&
         &object->cls() != &documentClass(typeAssembly) && &object->cls() != &documentClass(typeDrawing))
    object = object->parent();
  return object;
}

_variant_t doubleArray(const std::vector<double>& values) {
  return cadauto::arrayOf(VT_R8, std::vector<_variant_t>(values.begin(), values.end()));
}

// The three descriptions are built together on the first call, whichever type is asked for. They
// are single static objects, and documentOf recognises a document by comparing their addresses.
const autoClassS& documentClass(long type) {
  static const autoClassS part{
      .name = "SwPart",
      .interfaces = {ISwModelDoc::iid, IID_PartDoc},
      .members = cadauto::members(documentMembers(), partDocumentMembers()),
      .onCreate =
          [](autoObjectC& document) {
            makeDocumentChildren(document);
            makePartChildren(document);
          },
      .schema = documentSchema("SWPART", {.kind = autoFieldS::collection,
                                          .key = "BODIES",
                                          .name = "bodies",
                                          .itemClass = &bodyClass(),
                                          .optional = true}),
  };
  static const autoClassS assembly{
      .name = "SwAssembly",
      .interfaces = {ISwModelDoc::iid, IID_AssemblyDoc},
      .members = cadauto::members(documentMembers(), assemblyDocumentMembers()),
      .onCreate =
          [](autoObjectC& document) {
            makeDocumentChildren(document);
            makeAssemblyChildren(document);
          },
      .schema = documentSchema("SWASSEMBLY", {.kind = autoFieldS::collection,
                                              .key = "COMPONENTS",
                                              .name = "components",
                                              .itemClass = &componentClass(),
                                              .optional = true}),
  };
  static const autoClassS drawing{
      .name = "SwDrawing",
      .interfaces = {ISwModelDoc::iid, ISwDrawingDoc::iid},
      .members = cadauto::members(documentMembers(), drawingDocumentMembers()),
      .onCreate =
          [](autoObjectC& document) {
            makeDocumentChildren(document);
            makeDrawingChildren(document);
          },
      .schema = documentSchema("SWDRAWING", sheetSizeField()),
  };
  // A type other than assembly or drawing, 0 included, gets the part class, so callers that need a
  // known type check it beforehand.
  return type == typeAssembly ? assembly : type == typeDrawing ? drawing : part;
}

autoObjectC* application() { return runningApplication().get(); }

std::vector<autoObjectC*> selectedComponents(autoObjectC& document) {
  // Entries that belong to no component are left out. Two entries of one component list it twice,
  // since nothing removes duplicates.
  std::vector<autoObjectC*> components;
  for (const std::u16string& entry : selectedNames(*document.child("selection")))
    if (autoObjectC* component = selectedComponentOf(document, entry)) components.push_back(component);
  return components;
}

bool fillDocument(autoObjectC& document, const std::string& path, long type, std::string& error) {
  // Fills a document already made, in a fixed order: the file's contents, then the interfaces that
  // depend on feature types, then what the kind needs. On false the document may be partly filled,
  // and readDocument removes it.
  if (!cadauto::openDocument(document, path, error)) return false;
  attachPlanes(*document.child("features"));
  // GetType answers this value. It is the type the caller passes, which both callers above have
  // settled with fileType before the read.
  document.setProperty("DocumentType", _variant_t(type));
  if (type == typeDrawing) openDrawingSheet(document);
  // Parts and drawings are done at this point. An assembly goes on to its components, and a
  // failure there fails the whole document.
  return type != typeAssembly || readComponents(document, path, error);
}

// The type of a document file by its element (SWPART or SWASSEMBLY); 0 for any other file.
std::string templateFolder() { return standin().templateFolder; }

autoObjectC* documentFromTemplateFile(autoObjectC& application, const std::string& path) {
  std::string error;
  return documentFromTemplate(application, path, error);
}

long fileType(const std::string& path) {
  // Reads the file and compares its root element with the schema keys of the three kinds. A
  // missing store, an unreadable file and an unknown element alike give 0, without a message. The
  // file is read again when the document is filled.
  IMetaTreeApi* store = control()->store();
  metaTreePtrT first = nullptr;
  std::string error;
  if (!store || !cadauto::readTreeFile(*store, path, first, error)) return 0;
  // The key is copied into a string before the tree is released, because the comparison below
  // comes after the elements are gone.
  const std::string key = cadauto::autoTreeReaderS{*store, error}.key(first);
  cadauto::releaseChain(*store, first);
  for (const long type : {typePart, typeAssembly, typeDrawing})
    if (key == documentClass(type).schema.key) return type;
  return 0;
}

}  // namespace swstandin

SW_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  // A null output pointer cannot be written and is refused first; after that the output is set to
  // null, so the failure below does not leave the caller with an old value.
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, swstandin::applicationClass)) return CLASS_E_CLASSNOTAVAILABLE;
  (void)swstandin::module();
  // The factory receives startApplication as its creator, so asking for the class object does not
  // start the application; that waits until the factory calls it.
  win32::automationFactoryC* factory = win32::automationFactoryC::create(swstandin::startApplication);
  const HRESULT answer = factory->QueryInterface(iid, object);
  // Drops the reference held from creation. After a successful query the caller's reference keeps
  // the factory alive; after a failed one this release ends it.
  factory->Release();
  return answer;
}

SW_EXPORT const swControlS* quilSolidWorksControl() {
  (void)swstandin::module();
  // The table is a static constant of this module: the caller must not free it, and its pointers
  // hold only while the module is loaded. It can be used before an application exists, as the
  // entries that need one test for it.
  return &swstandin::controlTable;
}
