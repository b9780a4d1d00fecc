// The Solid Edge stand-in: its application, documents, property sets, units and windows on the
// CAD automation core, served as an in-process server (DllGetClassObject) that the registry of
// the installation names. The members are listed in MEMBERS.md beside this file.

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoControl.h"
#include "cad/automation/autoDocumentFile.h"
#include "cad/automation/autoObject.h"
#include "cad/automation/autoValue.h"
#include "cad/automation/automationObject.h"
#include "cad/solidedge/seAssembly.h"
#include "cad/solidedge/seControl.h"
#include "cad/solidedge/seFeatures.h"
#include "cad/solidedge/seGeometry.h"
#include "cad/solidedge/seInsight.h"
#include "cad/solidedge/seModel.h"
#include "cad/solidedge/seTeamcenter.h"
#include "cad/solidedge/seViews.h"
#include "win32/countedWait.h"
#include "win32/objbase.h"

// Serves a class factory for one class id and builds behind it a tree of objects that keep their
// values in property bags: an application with its documents, select set and material table, and
// documents with property sets, units, planes and other children. Static class tables describe the
// objects; their member rows work on the same bag keys that a document's schema saves and reads
// back. A new document, whether added, opened or made from a template, goes through newDocument,
// which needs a running application because it makes the document active. Shared settings and
// counters live in one standinS. A second export returns a table of functions that changes those
// settings, adds rules and reads results; the start-up hold has a separate lock so that it can be
// released while a start-up waits.
#define SE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace fs = std::filesystem;
using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoKindE;
using cadauto::autoMemberS;
using cadauto::autoObjectC;
using cadauto::autoRefC;

// Dispatch ids of the members the system reaches by name only: the stand-in's own, above any it
// calls by id.
enum : DISPID {
  // The ids count up by one from here, so idSaveCopyAs is 90002 and idName is 90012. A name
  // inserted in the middle shifts the ids after it. The select set uses 90701 and 90702, which lie
  // above this run.
  idActivate = 90001,
  idSaveCopyAs,
  idType,
  idLineStyles,
  idAdd,
  idCount,
  idReadOnly,
  idSeekWriteAccess,
  idSave,
  idActivateAll,
  idUpdateAll,
  idName,
};

// The same class id is compared in DllGetClassObject and used to register the running application,
// so the two ways of reaching an application agree.
constexpr CLSID applicationClass{
    0x1A2B3C4D, 0x5E6F, 0x4071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
constexpr IID IID_Application{0xDED89DB0, 0x45B6, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
constexpr IID IID_PropertySets{0xAED8FE5F, 0x3129, 0x11D1, {0xBC, 0x83, 0x08, 0x00, 0x36, 0x0E, 0x1E, 0x02}};

// Document kinds ("Type") and the interface each is held by, the first its type GUID.
struct kindS {
  // This number is also what a saved document holds as its TYPE, so changing it would leave
  // existing saved files and templates without a matching kind.
  long type;
  IID iid;
  // A null here means that Add cannot be asked for the kind by text. Such a kind comes from a
  // saved file's type or from nextKind.
  const char* progId;  // the kind text "Add" takes for it, or null
  const char* name;    // the new document's name, before its number
};
// The order matters in two places: documentClass builds its classes in step with these rows and
// finds them by the same index, and Add takes the part interface from kinds[0]. Add new kinds at
// the end and keep the part first.
const kindS kinds[] = {
    {1,
     {0x23C52E80, 0x4698, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}},
     "SolidEdge.PartDocument",
     "Part"},
    {2,
     {0x016B11FB, 0xCDC0, 0x11CE, {0xA0, 0x35, 0x08, 0x00, 0x36, 0x01, 0xE5, 0x3B}},
     "SolidEdge.DraftDocument",
     "Draft"},
    {3,
     {0x00C6BF00, 0x483B, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}},
     "SolidEdge.AssemblyDocument",
     "Assembly"},
    {4,
     {0xDD8522E0, 0x2375, 0x11D0, {0xAC, 0x05, 0x08, 0x00, 0x36, 0xFD, 0x18, 0x02}},
     nullptr,
     "SheetMetal"},
    {6, {0x98CCDF9C, 0x213B, 0x11D4, {0xB6, 0x4C, 0x00, 0xC0, 0x4F, 0x79, 0xB2, 0xBF}}, nullptr, "Assembly"},
    {8, {0x5854E4B9, 0xDA16, 0x415B, {0xAE, 0xD5, 0xF6, 0xBA, 0x2E, 0xC0, 0x8C, 0x9B}}, nullptr, "Part"},
    {9, {0xF779EDBF, 0xEC73, 0x4D27, {0x9C, 0xA9, 0xF9, 0x6F, 0x58, 0x26, 0x7A, 0xD1}}, nullptr, "Part"},
    {10, {0x213A04B0, 0x815B, 0x4ADE, {0x97, 0xD6, 0x85, 0x9B, 0xDA, 0x68, 0x34, 0x13}}, nullptr, "Assembly"},
};

// Gives a variant's value as text; paths, names and history entries in this file pass through it
// before they are compared or stored.
std::string utf8(const VARIANT& value) { return cadauto::valueText(value); }

using sestandin::lowerAscii;

// ---- the stand-in's state ----

struct standinS {
  // The folder that the TemplateFolder member answers. It starts as the installed folder and can
  // be replaced by the TEMPLATES element or through the control table.
  std::string templateFolder;
  // The kind the next Add makes in place of the one asked for; 0 means no replacement. Add sets it
  // back to 0 once it has used it.
  long nextKind = 0;
  // The number last given to a new document. It is shared by the kinds, so a part followed by a
  // draft gives Part1 and Draft2, and it also forms the item key, such as doc2.
  long added = 0;
  // The cookie of the registration in the table of running objects; 0 means that nothing is
  // registered. Code that starts an application on request tests it to avoid starting a second
  // one.
  DWORD runningCookie = 0;
  // Names separated by a bar, with no bar at either end; ApplyMaterial adds the outer bars when it
  // searches.
  std::string materials = "Steel|Aluminium";
  // Copied into a document when it is created, so a later change reaches new documents and leaves
  // open ones as they are.
  std::string lineStyles = "Normal|Dashed|Center";
  // A new document holds a unit of each type from 1 (the length) to this one.
  long unitTypes = 1;
  // A held start-up: new applications wait until it is released.
  std::mutex startLock;
  // Signalled when startHeld is cleared or set through the control table; waiting start-ups then
  // test startHeld again.
  std::condition_variable started;
  // Read and written under startLock, not under the control's lock, because a waiting start-up
  // must not block the call that releases it.
  bool startHeld = false;
  win32::countedWaitC startWaiters;  // start-ups waiting for the release
  // The control file asked for a running application.
  bool runAtStart = false;
};
// Declared ahead because the callbacks in module() work on this state, while the definition stands
// further down.
standinS& standin();

// Asks the dynamic loader which shared object holds this very function and takes the templates
// folder beside it: a module at /opt/se/lib.so gives /opt/se/templates. If the loader cannot tell,
// the result is empty. Whether the folder exists is not checked here.
std::string installedTemplates() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&installedTemplates), &info) || !info.dli_fname) return {};
  return (fs::absolute(info.dli_fname).parent_path() / "templates").string();
}

// Needed by the reset callback before the application's own functions are defined.
size_t openDocuments();

// Builds the control on first use from two callbacks. The first reads one element of the control
// file and returns false with a text in error when the element is not acceptable; the second puts
// the settings back to their starting values. The callbacks reach the settings through standin(),
// so they need no captured state.
cadauto::autoModuleControlC& module() {
  static cadauto::autoModuleControlC held(
      {"solidedge", "QUIL_SOLIDEDGE_CONTROL",
       [](IMetaTreeApi& store, metaTreePtrT element, const std::string& folder, std::string& error) {
         // The key decides how the element is read; content is its first child and stays null when
         // the element is empty, which the checks below rely on.
         std::string key, text;
         (void)store.getKeyText(element, &key);
         metaTreePtrT content = nullptr, more = nullptr;
         (void)store.getFirstChild(element, &content);
         // Motions have a structure of their own, so the whole element goes to their reader before
         // the checks for a single value below.
         if (key == "MOTION") return sestandin::readMotion(store, element, error);
         // These two are switches that work by being present, so content inside them is refused
         // instead of being ignored.
         if (key == "RUNNING" || key == "HOLDSTARTUP") {
           if (content) {
             error = key + ": " + key + " holds nothing";
             return false;
           }
           if (key == "RUNNING") {
             // Only noted here. startModule makes the application after the file has been read, so
             // settings that stand later in the file already apply to it.
             standin().runAtStart = true;
           } else {
             // Start-ups test this flag under startLock, so it has to be set under the same lock.
             std::lock_guard<std::mutex> guard(standin().startLock);
             standin().startHeld = true;
           }
           return true;
         }
         if (key == "UNITS") {
           (void)store.getNextSibling(content, &more);
           // The checks run from left to right and depend on it: there must be a single child, it
           // must be a number, and only then is its value tested. The comparison with the
           // truncated value refuses fractions: 2.5 truncates to 2 and differs, while 3 passes.
           // Values outside 1 to 16 are refused as well.
           double types = 0;
           if (!content || more || store.getNumber(content, &types) != 0 ||
               types != static_cast<long>(types) || types < 1 || types > 16) {
             error = "UNITS: UNITS holds one integer from 1 to 16";
             return false;
           }
           standin().unitTypes = static_cast<long>(types);
           return true;
         }
         // Unknown keys are refused before the content is looked at, so a misspelt element reports
         // its name and not a complaint about its content.
         if (key != "TEMPLATES" && key != "MATERIALS" && key != "LINESTYLES") {
           error = key + ": unknown element";
           return false;
         }
         (void)store.getNextSibling(content, &more);
         // The three remaining elements share one rule: exactly one child, and that child a text.
         // A number in its place is refused too.
         int32_t isText = 0;
         if (!content || more || store.isString(content, &isText) != 0 || !isText) {
           error = key + ": " + key + " holds one text";
           return false;
         }
         (void)store.getStringText(content, &text);
         if (key == "TEMPLATES") {
           // A relative folder is taken against the folder passed to this reader: "parts" with
           // folder "/work" becomes "/work/parts". An absolute path is kept as written.
           standin().templateFolder =
               fs::path(text).is_absolute() ? text : (fs::path(folder) / text).string();
         } else if (key == "MATERIALS") {
           standin().materials = text;
         } else {
           standin().lineStyles = text;
         }
         return true;
       },
       [] {
         // The installed folder is looked up again, so a folder set by the file or through the
         // table does not outlive the reset.
         standin().templateFolder = installedTemplates();
         standin().nextKind = 0;
         // Numbering starts again only when no document is open. With doc1 and doc2 still open,
         // going back to 0 would give the next document the key doc1 a second time.
         if (openDocuments() == 0) standin().added = 0;
         standin().materials = "Steel|Aluminium";
         standin().lineStyles = "Normal|Dashed|Center";
         standin().unitTypes = 1;
         // The motions, member numbers, Insight and Teamcenter parts keep state outside standinS,
         // so each has its own reset. The last two are given the application, which is null when
         // none has been made.
         sestandin::resetMotion();
         sestandin::resetMemberNumbers();
         sestandin::resetInsight(sestandin::standinApplication());
         sestandin::resetTeamcenter(sestandin::standinApplication());
       }});
  return held;
}

// Returns the one shared state. The template folder is looked up once, on the first call, and
// call_once makes other threads that arrive meanwhile wait until the folder is set.
standinS& standin() {
  static standinS state;
  static std::once_flag located;
  std::call_once(located, [] { state.templateFolder = installedTemplates(); });
  return state;
}

const std::shared_ptr<cadauto::autoControlC>& control() { return module().control(); }

}  // namespace

const std::shared_ptr<cadauto::autoControlC>& sestandin::standinControl() { return control(); }

namespace {

// ---- classes ----

// A collection that has nothing but its items.
using sestandin::countCall;

// One named value in a property set. Members and schema meet in the bag keys "Name" and "Value": a
// member put to a key is what the schema writes under the matching element, so the keys must stay
// the same in both places.
const autoClassS& propertyClass() {
  static const autoClassS cls{
      .name = "Property",
      .members = cadauto::members(cadauto::bagProperty(1, u"Name", "Name", VT_BSTR, true),
                                  cadauto::bagProperty(2, u"Value", "Value", VT_VARIANT)),
      .schema = {"PROPERTY",
                 {{autoFieldS::property, "NAME", "Name"}, {autoFieldS::property, "VALUE", "Value"}}},
  };
  return cls;
}

// A named set whose items are properties. Its schema nests the items under PROPERTIES, with
// propertyClass telling the reader what to build for each.
const autoClassS& propertySetClass() {
  static const autoClassS cls{
      .name = "Properties",
      .members = cadauto::members(cadauto::bagProperty(6, u"Name", "Name", VT_BSTR, true),
                                  // Add(name, value): a new property.
                                  autoMemberS{8,
                                              u"Add",
                                              autoKindE::method,
                                              {VT_BSTR, VT_VARIANT},
                                              2,
                                              [](autoCallC& call) {
                                                // The new property belongs to the set the call was
                                                // made on. The name is not looked up first, so
                                                // adding the same name twice gives two items.
                                                autoObjectC* property =
                                                    call.object().addItem(propertyClass());
                                                // The values go straight into the bag and not
                                                // through the members, so the name can be set
                                                // although the member table marks it differently
                                                // from the value.
                                                property->setProperty("Name", _variant_t(call.argument(0)));
                                                property->setProperty("Value", _variant_t(call.argument(1)));
                                                call.setResult(property);
                                                return S_OK;
                                              }}),
      .collection = cadauto::autoCollectionS{1, 0, true},
      .schema = {"PROPERTYSET",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::collection, "PROPERTIES", "", &propertyClass()}}},
  };
  return cls;
}

// The collection has no schema itself. Its sets are saved through the document's PROPERTYSETS
// field, which names this child and the class of its items.
const autoClassS& propertySetsClass() {
  static const autoClassS cls{
      .name = "PropertySets",
      .interfaces = {IID_PropertySets},
      .members = cadauto::members(
          // Save: stores the changes; counted for the control.
          autoMemberS{5,
                      u"Save",
                      autoKindE::method,
                      {},
                      0,
                      [](autoCallC& call) { return countCall(call.object(), "Saves"); }}),
      .collection = cadauto::autoCollectionS{1, 0, true},
  };
  return cls;
}

// A unit pairs a type number with a value. The member is called "Type" but its bag key is
// "UnitType", which is the key that the schema and the document's creation use.
const autoClassS& unitClass() {
  static const autoClassS cls{
      .name = "UnitOfMeasure",
      .members = cadauto::members(cadauto::bagProperty(1, u"Type", "UnitType", VT_I4, true),
                                  cadauto::bagProperty(2, u"Value", "Value", VT_I4)),
      .schema = {"UNIT",
                 {{autoFieldS::property, "TYPE", "UnitType"}, {autoFieldS::property, "VALUE", "Value"}}},
  };
  return cls;
}

// The units of a document, filled when the document is created with one unit for each type from 1
// to unitTypes.
const autoClassS& unitsClass() {
  static const autoClassS cls{
      .name = "UnitsOfMeasure",
      // The interface the check-in views the units through.
      .interfaces = {{0x431DF110, 0x2D0D, 0x11CF, {0x94, 0x42, 0x08, 0x00, 0x36, 0x01, 0xE0, 0x47}}},
      .collection = cadauto::autoCollectionS{idCount, 7, false},
  };
  return cls;
}

using sestandin::windowClass;
using sestandin::windowsClass;

// The application and the documents refer to each other: document members reach the application,
// and the application holds the documents. These declarations let both sides compile.
autoObjectC* application();
const autoClassS& documentClass(long type);
// Finds the row for a type number, or null for a number that is not in the table. newDocument uses
// the null to refuse a kind before it creates anything.
const kindS* kindOf(long type) {
  for (const kindS& kind : kinds)
    if (kind.type == type) return &kind;
  return nullptr;
}

// The property sets a new document has.
void addPropertySets(autoObjectC& sets) {
  // Both sets start without properties. When a saved file is read into the document,
  // readSavedDocument removes them first so that the file's sets do not come on top.
  for (const char* name : {"SummaryInformation", "Custom"}) {
    autoObjectC* set = sets.addItem(propertySetClass());
    set->setProperty("Name", _variant_t(name));
  }
}

// Save-as under path: the document's file in the core's form; its names follow the path.
HRESULT saveAs(autoObjectC& document, const std::string& path) {
  // The earlier full path is kept as text before it is overwritten, so that a failed write can put
  // it back. A document that has none yet gives an empty text.
  const std::string fullName =
      document.property("FullName").vt == VT_BSTR ? utf8(document.property("FullName")) : "";
  document.setProperty("FullName", _variant_t(path.c_str()));
  document.setProperty("Name", _variant_t(fs::path(path).filename().string().c_str()));
  std::string error;
  if (!cadauto::saveDocument(document, path, error)) {
    document.setProperty("FullName", _variant_t(fullName.c_str()));
    return E_FAIL;
  }
  return S_OK;
}

// Collects the member rows for a document class, some given here and some by the model, view and
// family parts. It is called once for each kind, so each class owns a copy that its kind can
// extend without touching the others.
std::vector<autoMemberS> documentMembers() {
  std::vector<autoMemberS> members;
  // Helpers such as bagProperty return a list of rows, so this moves a whole list to the end;
  // single rows are pushed directly.
  auto add = [&](std::vector<autoMemberS> more) {
    for (autoMemberS& member : more) members.push_back(std::move(member));
  };
  // The full path answers by id 9 as by 18 ("FullName" by name is 18, listed last); the file name
  // alone is "Name", by name only.
  add(cadauto::bagProperty(9, u"FullName", "FullName", VT_BSTR, true));
  add(cadauto::bagProperty(18, u"FullName", "FullName", VT_BSTR, true));
  add(cadauto::bagProperty(idName, u"Name", "Name", VT_BSTR, true));
  add(cadauto::bagProperty(57, u"Status", "Status", VT_I4));
  // The names of the document's line styles, separated by "|".
  add(cadauto::bagProperty(idLineStyles, u"LineStyles", "LineStyles", VT_BSTR, true));
  members.push_back({3, u"Application", autoKindE::get, {}, 0, [](autoCallC& call) {
                       call.setResult(application());
                       return S_OK;
                     }});
  // Being active is a single reference held by the application under "Active", so activating one
  // document replaces the previous one with nothing to clear on it.
  members.push_back({idActivate, u"Activate", autoKindE::method, {}, 0, [](autoCallC& call) {
                       application()->setProperty("Active", _variant_t(call.object().dispatch()));
                       return S_OK;
                     }});
  // Close(optional save changes, optional file, optional route): the document leaves the
  // collection.
  members.push_back(
      {6, u"Close", autoKindE::method, {VT_VARIANT, VT_VARIANT, VT_VARIANT}, 0, [](autoCallC& call) {
         // A document that is no longer in a collection has no parent, so a second Close on a
         // reference still held by the caller answers E_UNEXPECTED.
         autoObjectC* documents = call.object().parent();
         if (!documents) return E_UNEXPECTED;
         // If the closing document is the active one, the reference is replaced by a null object
         // before the removal; otherwise the application would go on naming a closed document. No
         // other document takes its place: ActiveDocument answers null until one is activated or
         // created. The three optional arguments are accepted but not read.
         const _variant_t active = application()->property("Active");
         if (active.vt == VT_DISPATCH && active.pdispVal == call.object().dispatch())
           application()->setProperty("Active", _variant_t(static_cast<IDispatch*>(nullptr)));
         return documents->removeItem(&call.object()) ? S_OK : E_UNEXPECTED;
       }});
  // SaveAs(path, eight optionals).
  members.push_back({35,
                     u"SaveAs",
                     autoKindE::method,
                     {VT_BSTR, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT,
                      VT_VARIANT, VT_VARIANT},
                     1,
                     [](autoCallC& call) { return saveAs(call.object(), utf8(call.argument(0))); }});
  // SaveCopyAs(path): an export file of the formats Solid Edge writes; others fail.
  members.push_back({idSaveCopyAs, u"SaveCopyAs", autoKindE::method, {VT_BSTR}, 1, [](autoCallC& call) {
                       const std::string path = utf8(call.argument(0));
                       const std::string extension = lowerAscii(fs::path(path).extension().string());
                       if (extension == ".stl") return sestandin::saveStlCopy(call.object(), path);
                       // Refused before anything is built, so an unsupported extension leaves no
                       // file behind.
                       if (extension != ".x_t" && extension != ".x_b" && extension != ".jt") return E_FAIL;
                       std::string error;
                       // The document is turned into the tree form that its saved file has, and
                       // that tree becomes part of the export.
                       metaTreePtrT tree = cadauto::documentTree(call.object(), error);
                       IMetaTreeApi* store = call.object().control().store();
                       if (!tree || !store) return E_FAIL;
                       // Built from the inside out: the text goes into FORMAT, FORMAT into EXPORT
                       // and the document's tree last, which fixes the order in the file.
                       metaTreePtrT exported = nullptr, format = nullptr, text = nullptr;
                       (void)store->newElementNode("EXPORT", &exported);
                       (void)store->newElementNode("FORMAT", &format);
                       (void)store->newStringNode(extension.substr(1), &text);
                       (void)store->appendChild(text, format);
                       (void)store->appendChild(format, exported);
                       (void)store->appendChild(tree, exported);
                       int32_t written = 0;
                       // Success needs both a zero status and the written flag. The nodes are
                       // released first, so the answer is the same whether or not the write
                       // succeeded.
                       const unsigned status = store->writeFile(exported, path.c_str(), 1, 1, &written);
                       (void)store->releaseNode(exported);
                       return status == 0 && written == 1 ? S_OK : E_FAIL;
                     }});
  // SaveCopy(path): the document file written there; the document keeps its names.
  members.push_back({36, u"SaveCopy", autoKindE::method, {VT_BSTR}, 1, [](autoCallC& call) {
                       std::string error;
                       // Calls saveDocument directly and not saveAs, because saveAs would change
                       // FullName and Name to the copy's path.
                       return cadauto::saveDocument(call.object(), utf8(call.argument(0)), error) ? S_OK
                                                                                                  : E_FAIL;
                     }});
  // The text at the end is the key of the child object and must match the key given to addChild
  // when the document is created: "windows" here is the child added as "windows" there. The id and
  // the public name may differ from it, as with "Properties" and "propertySets".
  members.push_back(sestandin::childGetter(48, u"Windows", "windows"));
  members.push_back(sestandin::childGetter(52, u"Properties", "propertySets"));
  members.push_back(sestandin::childGetter(68, u"UnitsOfMeasure", "units"));
  members.push_back(sestandin::childGetter(24677, u"RefPlanes", "refPlanes"));
  members.push_back(sestandin::childGetter(24676, u"ProfileSets", "profileSets"));
  members.push_back(sestandin::childGetter(24684, u"Sketches", "sketches"));
  members.push_back(sestandin::childGetter(8193, u"Variables", "variables"));
  members.push_back(sestandin::childGetter(24711, u"FaceStyles", "faceStyles"));
  // GetStyle(which, optional out): 0 the part's colour object, 1 the parent face style; the
  // answer is also the out-argument's.
  members.push_back(
      {24708, u"GetStyle", autoKindE::method, {VT_I4, VT_BYREF | VT_DISPATCH}, 1, [](autoCallC& call) {
         // Two values are accepted, and others answer E_INVALIDARG before a child is touched.
         const long which = call.argument(0).lVal;
         if (which != 0 && which != 1) return E_INVALIDARG;
         // Items count from 1, so item(1) is the first face style: the default one in a fresh
         // document, or the first one in the file after a saved document was read.
         autoObjectC* style =
             which == 0 ? call.object().child("partColour") : call.object().child("faceStyles")->item(1);
         // The by-reference argument is filled only when the caller passed it; the return value
         // carries the same object in either case.
         if (!call.missing(1)) call.setOut(1, _variant_t(style->dispatch()));
         call.setResult(style);
         return S_OK;
       }});
  // These three settings are plain stored values. Their starting values are set when the document
  // is created, and the schema saves them with it.
  add(cadauto::bagProperty(24753, u"Setting24753", "Setting24753", VT_I4));
  add(cadauto::bagProperty(24724, u"SectionView", "SectionView", VT_BOOL));
  add(cadauto::bagProperty(24691, u"FeatureLibrary", "FeatureLibrary", VT_BOOL));
  // Operations 5032 and 1: counted.
  members.push_back({5032, u"Operation5032", autoKindE::method, {}, 0, [](autoCallC& call) {
                       // The counter's key is the one that creation sets to 0 and the schema
                       // saves, so a saved document carries the number of calls made so far.
                       return countCall(call.object(), "Operation5032");
                     }});
  members.push_back({1, u"Operation1", autoKindE::method, {}, 0, [](autoCallC& call) {
                       return countCall(call.object(), "Operation1");
                     }});
  members.push_back(sestandin::childGetter(24688, u"CoordinateSystems", "coordinateSystems"));
  // UpdateAll: counted, not saved.
  members.push_back(sestandin::countedOperation(idUpdateAll, u"UpdateAll", "UpdateAll"));
  // The model, view and family parts add their rows to the same list; they are passed the list
  // itself and not a copy.
  sestandin::addModelMembers(members);
  sestandin::addViewMembers(members);
  sestandin::addFamilyMembers(members);
  // Write access and saving, by name: ReadOnly (a 16-bit 0, writable), SeekWriteAccess(16-bit
  // flag) counted, Save to the file the document was saved to or opened from, ActivateAll
  // counted.
  members.push_back({idReadOnly, u"ReadOnly", autoKindE::get, {}, 0, [](autoCallC& call) {
                       call.setResult(_variant_t(short{0}));
                       return S_OK;
                     }});
  members.push_back(
      {idSeekWriteAccess, u"SeekWriteAccess", autoKindE::method, {VT_I2}, 1, [](autoCallC& call) {
         return countCall(call.object(), "SeekWriteAccess");
       }});
  members.push_back({idSave, u"Save", autoKindE::method, {}, 0, [](autoCallC& call) {
                       // A new document has an empty FullName, so Save fails until SaveAs or Open
                       // has given it a path. A document made from a template counts as new here
                       // and does not write over the template.
                       const _variant_t path = call.object().property("FullName");
                       if (path.vt != VT_BSTR || !path.bstrVal || !*path.bstrVal) return E_FAIL;
                       return saveAs(call.object(), utf8(path));
                     }});
  members.push_back(sestandin::countedOperation(idActivateAll, u"ActivateAll", "ActivateAll"));
  return members;
}

// The classes are built once, on the first call, and the list does not change after that, so the
// references handed out stay valid. Position k in the list belongs to row k of kinds. An unknown
// type falls back to the first class, the part; newDocument tests the type before it gets here.
const autoClassS& documentClass(long type) {
  static const std::vector<autoClassS> classes = [] {
    std::vector<autoClassS> out;
    for (const kindS& kind : kinds) {
      autoClassS c;
      // Kinds without a kind text share a base name, so the type number is added to tell their
      // classes apart: part gives "PartDocument", type 8 gives "PartDocument8" and type 10 gives
      // "AssemblyDocument10". Sheet metal, type 4, becomes "SheetMetalDocument4".
      c.name = std::string(kind.name) + "Document" + (kind.progId ? "" : std::to_string(kind.type));
      c.interfaces = {kind.iid};
      c.type = autoClassS::typeS{kind.type, idType};
      c.members = documentMembers();
      // Runs for a new document before any file is read into it. It has to create the children
      // that the member getters and the schema name, because readSavedDocument fills existing
      // collections and does not add missing ones.
      c.onCreate = [](autoObjectC& document) {
        document.setProperty("Status", _variant_t(0L));
        // The list of line styles is copied at this moment, so documents opened before a change
        // keep their old list.
        document.setProperty("LineStyles", _variant_t(standin().lineStyles.c_str()));
        addPropertySets(*document.addChild("propertySets", propertySetsClass()));
        autoObjectC* units = document.addChild("units", unitsClass());
        // With unitTypes at 3 the document gets units of type 1, 2 and 3, each with the value 1. A
        // file that is read in afterwards replaces them.
        for (long type = 1; type <= standin().unitTypes; ++type) {
          autoObjectC* unit = units->addItem(unitClass());
          unit->setProperty("UnitType", _variant_t(type));
          unit->setProperty("Value", _variant_t(1L));
        }
        // A fresh document has one window. Windows have no schema field, so they are not saved,
        // and reading a file leaves this one in place.
        document.addChild("windows", windowsClass())->addItem(windowClass());
        sestandin::addBasePlanes(*document.addChild("refPlanes", sestandin::refPlanesClass()));
        document.addChild("coordinateSystems", sestandin::coordinateSystemsClass());
        document.addChild("profileSets", sestandin::sketchContainersClass());
        document.addChild("sketches", sestandin::sketchContainersClass());
        document.addChild("variables", sestandin::variablesClass());
        sestandin::addDefaultStyle(*document.addChild("faceStyles", sestandin::faceStylesClass()));
        document.addChild("partColour", sestandin::partColourClass());
        document.setProperty("Setting24753", _variant_t(1L));
        document.setProperty("SectionView", _variant_t(false));
        document.setProperty("FeatureLibrary", _variant_t(false));
        // The counters start as numbers and not as empty values, so a document saved before the
        // first call holds 0.
        document.setProperty("Operation5032", _variant_t(0L));
        document.setProperty("Operation1", _variant_t(0L));
        sestandin::addModelChildren(document);
        sestandin::addFamilyChildren(document);
      };
      // TYPE has to stay the first field: savedType looks at the first child of the file's root
      // and nothing further. Property fields name a bag key, while collection fields name a child
      // and the class to build for its items.
      c.schema = {"SEDOCUMENT",
                  {{autoFieldS::property, "TYPE", "Type"},
                   {autoFieldS::property, "STATUS", "Status"},
                   {autoFieldS::property, "LINESTYLES", "LineStyles"},
                   {autoFieldS::property, "FOREIGNFILE", "ForeignFile"},
                   {autoFieldS::property, "FOREIGNSIZE", "ForeignSize"},
                   {autoFieldS::collection, "UNITS", "units", &unitClass()},
                   {autoFieldS::collection, "PROPERTYSETS", "propertySets", &propertySetClass()},
                   {autoFieldS::collection, "REFPLANES", "refPlanes", &sestandin::refPlaneClass()},
                   {autoFieldS::collection, "COORDINATESYSTEMS", "coordinateSystems",
                    &sestandin::coordinateSystemClass()},
                   {autoFieldS::collection, "VARIABLES", "variables", &sestandin::variableClass()},
                   {autoFieldS::collection, "FACESTYLES", "faceStyles", &sestandin::faceStyleClass()},
                   {autoFieldS::property, "COLOURCALLS", "ColourCalls"},
                   {autoFieldS::property, "SETTING24753", "Setting24753"},
                   {autoFieldS::property, "SECTIONVIEW", "SectionView"},
                   {autoFieldS::property, "FEATURELIBRARY", "FeatureLibrary"},
                   {autoFieldS::property, "OPERATION5032", "Operation5032"},
                   {autoFieldS::property, "OPERATION1", "Operation1"},
                   {autoFieldS::collection, "PROFILESETS", "profileSets", &sestandin::sketchContainerClass()},
                   {autoFieldS::collection, "SKETCHES", "sketches", &sestandin::sketchContainerClass()}}};
      // The other parts add their fields after the fixed ones, which keeps TYPE in front.
      sestandin::addModelFields(c.schema.fields);
      // The material the material table applied.
      c.schema.fields.push_back({autoFieldS::property, "MATERIAL", "Material", nullptr, true});
      // Receives the class as a whole together with its kind, so members, fields and creation can
      // all be adapted for a kind after the common parts are in place.
      sestandin::extendDocumentClass(c, kind.type);
      sestandin::addFamilyFields(c.schema.fields);
      out.push_back(std::move(c));
    }
    return out;
  }();
  // Looks the type up again in kinds instead of using it as an index, because the type numbers
  // have gaps: type 6 is at position 4.
  for (size_t k = 0; k < std::size(kinds); ++k)
    if (kinds[k].type == type) return classes[k];
  return classes.front();
}

// A new document of the kind in the documents collection; its saved form replaces the start when
// a file is given (false: it could not be read, and no document was made).
autoObjectC* newDocument(autoObjectC& documents, long type, const std::string& file, HRESULT& status) {
  // The kind is checked before the item is added, so an unknown number answers E_INVALIDARG
  // without using up a document number.
  const kindS* kind = kindOf(type);
  if (!kind) {
    status = E_INVALIDARG;
    return nullptr;
  }
  // The counter is raised here and read again for the visible name below, so key and name agree:
  // the third document is doc3 and, if a part, Part3. A failed read has already used its number,
  // which leaves a gap and keeps keys distinct.
  autoObjectC* document = documents.addItem(documentClass(type), "doc" + std::to_string(++standin().added));
  if (!file.empty()) {
    std::string error;
    // The document is already in the collection when its file is read, so a failure has to take it
    // out again. The reason goes to the error stream, and the caller sees only E_FAIL.
    if (!sestandin::readSavedDocument(*document, file, error)) {
      std::fprintf(stderr, "solidedge: %s\n", error.c_str());
      documents.removeItem(document);
      status = E_FAIL;
      return nullptr;
    }
    // The file may hold a type other than the one asked for, for example when nextKind overrides
    // the template's. The requested type is put back so that it agrees with the class the document
    // was created from.
    document->setProperty("Type", _variant_t(type));
  }
  // Clears a path that might have come with the file. The document counts as unsaved until SaveAs,
  // or Open, which sets the real path after this function returns.
  document->setProperty("FullName", _variant_t(""));
  document->setProperty("Name",
                        _variant_t((std::string(kind->name) + std::to_string(standin().added)).c_str()));
  // A new document becomes the active one at once, so an application must exist when this is
  // called.
  application()->setProperty("Active", _variant_t(document->dispatch()));
  status = S_OK;
  return document;
}

}  // namespace

// Empties the collections named in the schema and then reads the file into them. Without the
// emptying, a fresh document with its two property sets would keep them beside the two from the
// file. The emptying comes before the read, so a failed read leaves a document without its
// starting items; newDocument removes such a document.
bool sestandin::readSavedDocument(autoObjectC& document, const std::string& path, std::string& error) {
  // The file's own content takes the place of the fixed children's.
  for (const autoFieldS& field : document.cls().schema.fields)
    if (autoObjectC* items = field.kind == autoFieldS::collection ? document.child(field.name) : nullptr)
      while (items->count()) items->removeItem(items->item(1));
  // The general content is read first and the members after it; a failure in the first step skips
  // the second and leaves its text in error.
  return cadauto::openDocument(document, path, error) && sestandin::readMembers(document, path, error);
}

namespace {

// The "Type" a saved file holds, or 0.
long savedType(const std::string& path) {
  // Reads the whole file to find one number. Zero stands for a file that cannot be read as well as
  // for one that does not begin with a TYPE, so callers treat 0 as "not a saved document".
  IMetaTreeApi* store = control()->store();
  metaTreePtrT root = nullptr;
  if (!store || store->readFile(path.c_str(), &root) != 0 || !root) return 0;
  metaTreePtrT type = nullptr, value = nullptr;
  (void)store->getFirstChild(root, &type);
  (void)store->getFirstChild(type, &value);
  double number = 0;
  std::string key;
  (void)store->getKeyText(type, &key);
  // The key is tested before the value, so a number under another element is not taken for a type.
  const bool found = key == "TYPE" && store->getNumber(value, &number) == 0;
  // The tree is released on this one path whether or not a type was found; the number has been
  // copied out by then.
  cadauto::releaseChain(*store, root);
  return found ? static_cast<long>(number) : 0;
}

// The collection through which documents come into being. Add, Open and OpenWithTemplate differ in
// how they choose the type and what they record afterwards, and all three leave the creation to
// newDocument.
const autoClassS& documentsClass() {
  static const autoClassS cls{
      .name = "Documents",
      .members = cadauto::members(
          // Add(kind text, optional template).
          autoMemberS{idAdd,
                      u"Add",
                      autoKindE::method,
                      {VT_BSTR, VT_VARIANT},
                      1,
                      [](autoCallC& call) {
                        // Both sides are lowered, so the kind text matches without regard to case.
                        const std::string progId = lowerAscii(utf8(call.argument(0)));
                        long type = 0;
                        for (const kindS& kind : kinds)
                          if (kind.progId && lowerAscii(kind.progId) == progId) type = kind.type;
                        // Returns before nextKind is looked at, so a wrong kind text does not use
                        // up the replacement.
                        if (!type) return E_INVALIDARG;
                        // A missing template becomes an empty path, which newDocument takes as
                        // "start from the fixed content".
                        const std::string templ = call.missing(1) ? "" : utf8(call.argument(1));
                        // A part from a sheet-metal template is a sheet-metal document held as a part too.
                        const bool sheetMetalPart = type == 1 && !templ.empty() && savedType(templ) == 4;
                        // Example: "SolidEdge.PartDocument" with a template whose TYPE is 4 turns
                        // type 1 into 4, and the result is a sheet-metal document that also
                        // answers the part's interface. A replacement kind, when set, comes after
                        // this and wins.
                        if (sheetMetalPart) type = 4;
                        if (standin().nextKind) type = standin().nextKind;
                        // Cleared before the document is made, so the replacement applies to this
                        // one call even if the creation fails.
                        standin().nextKind = 0;
                        HRESULT status = S_OK;
                        autoObjectC* document = newDocument(call.object(), type, templ, status);
                        // kinds[0] is the part, whose interface the caller expects because it
                        // asked for a part.
                        if (document && sheetMetalPart) document->addInterface(kinds[0].iid);
                        call.setResult(document);
                        return status;
                      }},
          // Open(file, five optionals): a saved document of the stand-in. The optionals are left out, or
          // the first is a 16-bit 0 and the others are left out; another answers DISP_E_TYPEMISMATCH.
          autoMemberS{6,
                      u"Open",
                      autoKindE::method,
                      {VT_BSTR, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT},
                      1,
                      [](autoCallC& call) {
                        // Argument 0 is the file, so the loop covers the five optionals. A 32-bit
                        // 0 in the first one is refused, as is a 16-bit 0 in the second: the test
                        // accepts type VT_I2 at position 1 alone. The refused argument's position
                        // is reported when the caller asked for it.
                        for (size_t k = 1; k <= 5; ++k) {
                          const VARIANT& given = call.argument(k);
                          if (call.missing(k) || (k == 1 && given.vt == VT_I2 && given.iVal == 0)) continue;
                          if (call.argumentError()) *call.argumentError() = call.position(k);
                          return DISP_E_TYPEMISMATCH;
                        }
                        const std::string path = utf8(call.argument(0));
                        // The file itself says which kind to create; 0 stops here without adding a
                        // document.
                        const long type = savedType(path);
                        HRESULT status = E_FAIL;
                        autoObjectC* document =
                            type ? newDocument(call.object(), type, path, status) : nullptr;
                        if (!document) return E_FAIL;
                        // Set after newDocument, because that clears FullName and gives a numbered
                        // name. With the path in place, Save writes back to the opened file.
                        document->setProperty("FullName", _variant_t(path.c_str()));
                        document->setProperty("Name", _variant_t(fs::path(path).filename().string().c_str()));
                        call.setResult(document);
                        return S_OK;
                      }},
          // OpenWithTemplate(file, template, optional): a new part of the template that records the
          // foreign file it was made from; other formats answer nothing.
          autoMemberS{
              7,
              u"OpenWithTemplate",
              autoKindE::method,
              {VT_BSTR, VT_BSTR, VT_VARIANT},
              2,
              [](autoCallC& call) {
                const std::string file = utf8(call.argument(0));
                const std::string extension = lowerAscii(fs::path(file).extension().string());
                static const char* const formats[] = {".jt", ".x_t", ".x_b", ".stp", ".igs"};
                // A format that is not listed is not an error for the caller: it gets S_OK with a
                // null object and has to test the object.
                if (std::find(std::begin(formats), std::end(formats), extension) == std::end(formats)) {
                  call.setResult(static_cast<autoObjectC*>(nullptr));
                  return S_OK;
                }
                const std::string templ = utf8(call.argument(1));
                // The kind comes from the template and not from the foreign file, whose content is
                // not read here. The status starts as E_FAIL so that a template without a type
                // answers a failure.
                const long type = savedType(templ);
                HRESULT status = E_FAIL;
                autoObjectC* document = type ? newDocument(call.object(), type, templ, status) : nullptr;
                if (!document) return status;
                std::error_code failed;
                // The overload with an error code does not throw. A file whose size cannot be read
                // still gives a document, with ForeignSize -1.
                const auto size = fs::file_size(file, failed);
                // The file name without its folder is recorded, so the value does not depend on
                // where the file lay.
                document->setProperty("ForeignFile", _variant_t(fs::path(file).filename().string().c_str()));
                document->setProperty("ForeignSize", _variant_t(static_cast<long>(failed ? -1 : size)));
                call.setResult(document);
                return S_OK;
              }},
          autoMemberS{8,
                      u"TemplateFolder",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        call.setResult(_variant_t(standin().templateFolder.c_str()));
                        return S_OK;
                      }}),
      .collection = cadauto::autoCollectionS{3, 0, false},
  };
  return cls;
}

// The select set holds objects of the stand-in as the caller adds them (the null object too: an
// item without object), in "Selected1", "Selected2" ... and their number in "SelectedCount".
// How many objects the select set holds.
long selectedCount(const autoObjectC& set) {
  // An untouched select set has no such property yet, so a value that is not a 32-bit integer
  // counts as 0.
  const _variant_t count = set.property("SelectedCount");
  return count.vt == VT_I4 ? count.lVal : 0L;
}

// Keeps a list in a plain property bag. After two calls of Add there are Selected1, Selected2 and
// a SelectedCount of 2; the count decides which entries are part of the set.
const autoClassS& selectSetClass() {
  static const autoClassS cls{
      .name = "SelectSet",
      .members = cadauto::members(
          autoMemberS{3,
                      u"Count",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        call.setResult(_variant_t(selectedCount(call.object())));
                        return S_OK;
                      }},
          autoMemberS{0,
                      u"Item",
                      autoKindE::method,
                      {VT_I4},
                      1,
                      [](autoCallC& call) {
                        // Positions run from 1 to the count, so 0 and count + 1 both answer
                        // DISP_E_BADINDEX.
                        const long index = call.argument(0).lVal;
                        if (index < 1 || index > selectedCount(call.object())) return DISP_E_BADINDEX;
                        call.setResult(call.object().property("Selected" + std::to_string(index)));
                        return S_OK;
                      }},
          autoMemberS{90701,
                      u"Add",
                      autoKindE::method,
                      {VT_DISPATCH},
                      1,
                      [](autoCallC& call) {
                        // The new object goes in at the next position before the count is raised.
                        // Objects are not compared, so adding the same one twice takes two
                        // positions.
                        const long count = selectedCount(call.object()) + 1;
                        call.object().setProperty("Selected" + std::to_string(count), call.argument(0));
                        call.object().setProperty("SelectedCount", _variant_t(count));
                        return S_OK;
                      }},
          autoMemberS{90702,
                      u"RemoveAll",
                      autoKindE::method,
                      {},
                      0,
                      [](autoCallC& call) {
                        // Each entry is overwritten with an empty value, because lowering the
                        // count alone would leave the bag holding references to the objects.
                        for (long index = selectedCount(call.object()); index >= 1; --index)
                          call.object().setProperty("Selected" + std::to_string(index), _variant_t());
                        call.object().setProperty("SelectedCount", _variant_t(0L));
                        return S_OK;
                      }}),
  };
  return cls;
}

const autoClassS& materialTableClass() {
  static const autoClassS cls{
      .name = "MatTable",
      .members = cadauto::members(
          // ApplyMaterial(document, name): a material the table knows becomes the
          // document's.
          autoMemberS{6,
                      u"ApplyMaterial",
                      autoKindE::method,
                      {VT_DISPATCH, VT_BSTR},
                      2,
                      [](autoCallC& call) {
                        autoObjectC* document =
                            autoObjectC::fromDispatch(control(), call.argument(0).pdispVal);
                        const std::string name = utf8(call.argument(1));
                        // The bars around both texts make the search match whole names:
                        // "|Steel|Aluminium|" contains "|Steel|" but not "|Alu|". The comparison
                        // is case-sensitive, and an empty name is refused beforehand.
                        if (!document || name.empty() ||
                            ("|" + standin().materials + "|").find("|" + name + "|") == std::string::npos)
                          return E_INVALIDARG;
                        // Stored under the key that the document schema saves as MATERIAL, so it
                        // stays with a saved document.
                        document->setProperty("Material", _variant_t(name.c_str()));
                        return S_OK;
                      }}),
  };
  return cls;
}

// A bag property whose puts are also kept in order in "<key>History", each value's text ended by a
// line feed (a boolean as 1 or 0).
std::vector<autoMemberS> historyProperty(DISPID id, const std::u16string& name, const std::string& key,
                                         VARTYPE type) {
  // Takes the first row of bagProperty, the get, and supplies a put of its own. The value is
  // stored first and its text is then added to the history: putting "Open" and "Ready" leaves
  // "Open\nReady\n", while the property itself holds "Ready".
  return {cadauto::bagProperty(id, name, key, type).front(),
          {id, name, autoKindE::put, {type}, 1, [key](autoCallC& call) {
             autoObjectC& app = call.object();
             const VARIANT& value = call.argument(0);
             app.setProperty(key, _variant_t(value));
             const _variant_t history = app.property(key + "History");
             // Booleans are written as 1 or 0, with any value other than VARIANT_FALSE counting as
             // true, so the history does not depend on how a boolean is turned into text.
             const std::string text =
                 value.vt == VT_BOOL ? (value.boolVal != VARIANT_FALSE ? "1" : "0") : utf8(value);
             app.setProperty(
                 key + "History",
                 _variant_t(((history.vt == VT_BSTR ? utf8(history) : "") + text + "\n").c_str()));
             return S_OK;
           }}};
}

// The application's history of the puts of key (historyProperty) into buffer, as the control's
// statusTexts gives it.
int32_t copyHistory(const char* key, char* buffer, int32_t size);

// Quits the application: its documents close and it leaves the table of running objects.
void quit(autoObjectC& app) {
  // Documents are removed from the last to the first until none is left. The application object
  // must still be alive here, since its children are used throughout.
  autoObjectC* documents = app.child("documents");
  while (documents->count()) documents->removeItem(documents->item(documents->count()));
  // Drops the reference to the last active document, which would otherwise keep that document
  // alive after its removal.
  app.setProperty("Active", _variant_t());
  if (standin().runningCookie) {
    (void)RevokeActiveObject(standin().runningCookie, nullptr);
    // The cookie goes back to 0 so that a second quit does not revoke again and a later start sees
    // that nothing is registered.
    standin().runningCookie = 0;
  }
}

// The application's boolean settings 29, 44 and 59, each kept in the bag.
std::vector<autoMemberS> applicationSettings() {
  // Builds id, name and bag key from the same number: 44 gives the member "Setting44" kept under
  // "Setting44".
  std::vector<autoMemberS> rows;
  for (const DISPID flag : {29, 44, 59})
    cadauto::appendMembers(
        rows, cadauto::bagProperty(flag, u"Setting" + std::u16string(_bstr_t(std::to_string(flag).c_str())),
                                   "Setting" + std::to_string(flag), VT_BOOL));
  return rows;
}

// Describes the application: its members read the children and values that its creation puts in
// place. Insight and Teamcenter add both members and children, so the two lists have to be kept
// together.
const autoClassS& applicationClassDescription() {
  static const autoClassS cls{
      .name = "Application",
      .interfaces = {IID_Application},
      .members = cadauto::members(
          sestandin::childGetter(21, u"Documents", "documents"), applicationSettings(),
          // The flag 18 and the status text: each put is kept.
          historyProperty(18, u"Setting18", "Setting18", VT_BOOL),
          historyProperty(46, u"StatusBar", "StatusBar", VT_BSTR),
          cadauto::bagProperty(28, u"hWnd", "hWnd", VT_I4, true),
          autoMemberS{2,
                      u"ActiveDocument",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        // Active may be unset or emptied by quit. Such a value is turned into a
                        // null object, so the caller gets an object type in either case.
                        const _variant_t active = call.object().property("Active");
                        call.setResult(
                            active.vt == VT_DISPATCH ? active : _variant_t(static_cast<IDispatch*>(nullptr)));
                        return S_OK;
                      }},
          sestandin::childGetter(6, u"ActiveSelectSet", "selectSet"),
          autoMemberS{96,
                      u"GetMaterialTable",
                      autoKindE::method,
                      {},
                      0,
                      [](autoCallC& call) {
                        call.setResult(call.object().child("materialTable"));
                        return S_OK;
                      }},
          // Quit: closes the documents and leaves the table of running objects.
          autoMemberS{40,
                      u"Quit",
                      autoKindE::method,
                      {},
                      0,
                      [](autoCallC& call) {
                        quit(call.object());
                        return S_OK;
                      }},
          sestandin::insightMembers(), sestandin::teamcenterMembers()),
      .onCreate =
          [](autoObjectC& app) {
            // The keys given here are the ones used by the getters above and by the rest of this
            // file: "documents", "selectSet" and "materialTable".
            app.addChild("documents", documentsClass());
            app.addChild("selectSet", selectSetClass());
            app.addChild("materialTable", materialTableClass());
            app.setProperty("hWnd", _variant_t(0x1E0L));
            sestandin::addInsightChildren(app);
            sestandin::addTeamcenterChildren(app);
          },
  };
  return cls;
}

// The application now running (the last one made), held by the stand-in until it quits.
autoRefC& runningApplication() {
  // Allocated once and not deleted, so the held application is not released by static destruction
  // at process end, when other statics it needs may be gone.
  static autoRefC* held = new autoRefC;
  return *held;
}

// Null until the first application is made and after the control has stopped one, so callers
// outside an application's own members have to test it.
autoObjectC* application() { return runningApplication().get(); }

// Counts 0 when there is no application, which lets a reset before the first start begin the
// numbering anew.
size_t openDocuments() { return application() ? application()->child("documents")->count() : 0; }

}  // namespace

autoObjectC* sestandin::standinApplication() { return application(); }
const autoClassS& sestandin::documentClassOf(long type) { return documentClass(type); }
long sestandin::savedDocumentType(const std::string& path) { return savedType(path); }

namespace {

// A new application, registered as running; a start-up by the system waits while the start-up is
// held, one the control makes (a user's running application) does not.
win32::automationObjectC* makeApplication(bool startUp) {
  // The start-up lock is held inside this block alone and is released before the control's lock is
  // taken, so the two are not held together here. The predicate is tested again after each wake,
  // so a signal that leaves the hold in place does not let a start-up through.
  if (startUp) {
    // Waits without the stand-in's lock, so that the control can release it.
    std::unique_lock<std::mutex> held(standin().startLock);
    (void)standin().startWaiters.wait(held, standin().started, [] { return !standin().startHeld; });
  }
  // The lock is recursive, which startModule and the control table depend on: they already hold it
  // when they call this function.
  std::lock_guard<std::recursive_mutex> guard(control()->lock());
  autoRefC made = autoObjectC::create(control(), applicationClassDescription(), "app");
  if (!made) return nullptr;
  // A started server registers itself, as OleRun would have it do.
  if (standin().runningCookie) (void)RevokeActiveObject(standin().runningCookie, nullptr);
  (void)RegisterActiveObject(made->dispatch(), applicationClass, ACTIVEOBJECT_STRONG,
                             &standin().runningCookie);
  runningApplication() = made;
  made->dispatch()->AddRef();
  return static_cast<win32::automationObjectC*>(made->dispatch());
}

// The factory takes a function without arguments, so this one fixes the choice: applications made
// through the factory respect the hold.
win32::automationObjectC* startApplication() { return makeApplication(true); }

// Reads the control file when the system first reaches the module; an application runs from then
// when the file asks for one.
void startModule() {
  std::lock_guard<std::recursive_mutex> guard(control()->lock());
  // Goes on only when start() returns true and the file asked for an application.
  if (!control()->start() || !standin().runAtStart) return;
  // The request is used up here, so a later call does not start another application for the same
  // element.
  standin().runAtStart = false;
  if (!standin().runningCookie)
    if (win32::automationObjectC* made = makeApplication(false)) made->Release();
}

// ---- the control table ----

int32_t copyHistory(const char* key, char* buffer, int32_t size) {
  // Returns the size needed including the final zero, whatever the buffer holds. For the history
  // "Ready\n" that is 7; a buffer of 4 receives "Rea" and a zero. A null buffer or a size of 0
  // copies nothing, so a caller can ask for the size first. Without an application the text is
  // empty and the result is 1.
  std::lock_guard<std::recursive_mutex> guard(control()->lock());
  const _variant_t history = application() ? application()->property(key) : _variant_t();
  const std::string text = history.vt == VT_BSTR ? utf8(history) : "";
  if (buffer && size > 0) {
    const size_t kept = std::min(text.size(), static_cast<size_t>(size - 1));
    std::copy_n(text.data(), kept, buffer);
    buffer[kept] = 0;
  }
  return static_cast<int32_t>(text.size() + 1);
}

// A member's name given to the control (UTF-8, null for none).
std::u16string memberName(const char* member) {
  // A null name is treated as an empty one. The length is passed on explicitly, so the text is not
  // measured again.
  const _bstr_t name(member ? member : "");
  return std::u16string(name.GetBSTR() ? name.GetBSTR() : u"", name.length());
}

// The entries are matched to seControlS by position, so a new one must stand at the same place in
// both. They capture nothing, which lets them become plain function pointers. Entries that use the
// settings or the object tree take the control's lock first; null texts are mostly turned into
// empty ones before use.
const seControlS controlTable = {
    [] { control()->reset(); },
    [](const char* folder) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      standin().templateFolder = folder ? folder : "";
    },
    [](const char* className, const char* member, int32_t call, int32_t status) {
      // A status of S_FALSE gets an action of its own because it is a success code; other values
      // are passed on as failures.
      cadauto::autoRuleS rule;
      rule.className = className ? className : "";
      rule.member = memberName(member);
      rule.call = call;
      rule.action = status == S_FALSE ? cadauto::autoRuleS::falseOk : cadauto::autoRuleS::fail;
      rule.status = status;
      control()->addRule(std::move(rule));
    },
    [](const char* path) -> int32_t {
      std::string error;
      // Answers 0 when the journal was written and 1 for a null path or a failed write; the error
      // text is not handed on.
      return path && control()->writeJournal(path, error) ? 0 : 1;
    },
    []() -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      autoObjectC* app = application();
      return app ? static_cast<int32_t>(app->child("documents")->count()) : 0;
    },
    [](int32_t kind) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      // The number is not checked here. One that is not in kinds, such as 5, makes the next Add
      // answer E_INVALIDARG; 0 removes a replacement set earlier.
      standin().nextKind = kind;
    },
    [](const char* names) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      standin().materials = names ? names : "";
    },
    [](const char* names) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      standin().lineStyles = names ? names : "";
    },
    [](int32_t running) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      // Asking for a running application when one is registered changes nothing. The start does
      // not wait for the hold, since this thread has the control's lock.
      if (running && !standin().runningCookie) {
        if (win32::automationObjectC* made = makeApplication(false)) made->Release();
      } else if (!running && application()) {
        quit(*application());
        runningApplication() = autoRefC();
      }
    },
    [](int32_t held) {
      {
        // Takes startLock and not the control's lock, matching the lock the waiting start-ups use.
        // The lock is given up before the signal, so woken threads can take it at once.
        std::lock_guard<std::mutex> guard(standin().startLock);
        standin().startHeld = held != 0;
      }
      // Several start-ups may be waiting, and a release lets them all go on.
      standin().started.notify_all();
    },
    [](char* buffer, int32_t size) { return copyHistory("StatusBarHistory", buffer, size); },
    [](int32_t on) { control()->setJournalOn(on != 0); },
    [](const char* className, const char* member) {
      control()->addJournalFilter(className ? className : "", memberName(member));
    },
    [](int32_t document, const char* system, const char* set, const char* attribute,
       const char* value) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      autoObjectC* documents = application() ? application()->child("documents") : nullptr;
      // Documents are numbered from 1. The test for values below 1 comes before the cast, because
      // a negative number would turn into a very large one. A missing application gives a null
      // collection and the same answer, 1.
      if (!documents || document < 1 || static_cast<size_t>(document) > documents->count()) return 1;
      autoObjectC* found = documents->item(static_cast<size_t>(document))
                               ->child("coordinateSystems")
                               ->itemNamed(memberName(system));
      // The document exists but has no coordinate system of that name; nothing is created for it.
      if (!found) return 1;
      sestandin::setAttribute(*found, memberName(set), memberName(attribute), _variant_t(value ? value : ""));
      return 0;
    },
    // The model objects: a rule answering an integer, the marking of a feature.
    [](const char* className, const char* member, int32_t call, int32_t value) {
      cadauto::autoRuleS rule;
      rule.className = className ? className : "";
      rule.member = memberName(member);
      rule.call = call;
      rule.action = cadauto::autoRuleS::result;
      // The cast to long gives the variant the type of a 32-bit integer, which is how this file
      // passes integers to callers.
      rule.value = _variant_t(static_cast<long>(value));
      control()->addRule(std::move(rule));
    },
    [](const char* name) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      autoObjectC* documents = application() ? application()->child("documents") : nullptr;
      // The null tests come first, so markFeature gets both a collection and a name; 0 means that
      // the feature was marked.
      return documents && name && sestandin::markFeature(*documents, name) ? 0 : 1;
    },
    [](const char* kind, int32_t call, int32_t occurrence, const double* placement) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      return kind && placement && sestandin::addMotion(kind, call, occurrence, placement) ? 0 : 1;
    },
    [](const char* folder) { control()->setRoot(folder ? folder : ""); },
    // The geometry of built features: a rule filling a by-reference argument with doubles.
    [](const char* className, const char* member, int32_t call, int32_t argument, const double* values,
       int32_t count) {
      cadauto::autoRuleS rule;
      rule.className = className ? className : "";
      rule.member = memberName(member);
      rule.call = call;
      rule.action = cadauto::autoRuleS::outValue;
      rule.argument = static_cast<size_t>(argument);
      // Null values or a count of 0 or less give an empty array, so the pointer is not read in
      // those cases.
      rule.value = sestandin::doubleArray(values, values && count > 0 ? static_cast<size_t>(count) : 0);
      control()->addRule(std::move(rule));
    },
    [](const char* feature, const double* numbers, int32_t count) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      autoObjectC* documents = application() ? application()->child("documents") : nullptr;
      autoObjectC* found = documents && feature ? sestandin::featureNamed(*documents, feature) : nullptr;
      // With null numbers or a count of 0 or less the two pointers are equal and the list is
      // empty; attachFace then decides whether that is acceptable.
      const std::vector<double> given(numbers, numbers + (numbers && count > 0 ? count : 0));
      return found && sestandin::attachFace(*found, given) ? 0 : 1;
    },
    [](int32_t document, const char* name, int32_t type, double value) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      autoObjectC* documents = application() ? application()->child("documents") : nullptr;
      // The same range rule as for attributes: 1 up to the number of open documents, otherwise 1
      // is returned and nothing is added.
      if (!documents || document < 1 || static_cast<size_t>(document) > documents->count()) return 1;
      sestandin::addDocumentDimension(*documents->item(static_cast<size_t>(document)), name ? name : "", type,
                                      value);
      return 0;
    },
    [](char* buffer, int32_t size) { return copyHistory("Setting18History", buffer, size); },
    // Insight.
    [](int32_t present) { sestandin::setInsightPresent(present != 0); },
    [](const char* folder) { sestandin::setInsightCache(folder); },
    [](const char* path) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      // The application is passed on as it is and may be null; the answer of the Insight part is
      // returned unchanged.
      return sestandin::readInsight(application(), path);
    },
    [](const char* path) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      return sestandin::writeInsight(application(), path);
    },
    [](const char* className, const char* member, int32_t call) {
      cadauto::autoRuleS rule;
      rule.className = className ? className : "";
      rule.member = memberName(member);
      rule.call = call;
      // Like the rule entries above, but the action carries no value, so none is set.
      rule.action = cadauto::autoRuleS::nullResult;
      control()->addRule(std::move(rule));
    },
    // Teamcenter.
    [](int32_t present) { sestandin::setTeamcenterPresent(present != 0); },
    [](const char* path) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      return sestandin::readTeamcenter(application(), path);
    },
    [](const char* path) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      return sestandin::writeTeamcenter(application(), path);
    },
    [](int32_t count, int32_t milliseconds) -> int32_t {
      std::unique_lock<std::mutex> held(standin().startLock);
      // A negative time becomes 0. Turned straight into an unsigned DWORD, -1 would be 4294967295
      // milliseconds.
      const auto bound = static_cast<DWORD>(milliseconds < 0 ? 0 : milliseconds);
      // Waits on the count of held start-ups with startLock in hand, as the counter is used with
      // that lock in makeApplication too. A caller can so learn that a start-up has reached the
      // hold before it goes on.
      return standin().startWaiters.await(held, count, bound) ? 1 : 0;
    },
};

}  // namespace

SE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  // The out pointer is checked and then cleared before any other test, so a refused call leaves
  // null and not an old value.
  if (!object) return E_POINTER;
  *object = nullptr;
  // Another class id is turned away before startModule, so such a request neither reads the
  // control file nor starts an application.
  if (!IsEqualCLSID(clsid, applicationClass)) return CLASS_E_CLASSNOTAVAILABLE;
  // Has to come before the factory is used, so that the settings of the control file apply to the
  // first application made.
  startModule();
  win32::automationFactoryC* factory = win32::automationFactoryC::create(startApplication);
  // The query adds the caller's reference, and the creation reference is released after it. If the
  // interface is not supported, that release is the one that frees the factory.
  const HRESULT answer = factory->QueryInterface(iid, object);
  factory->Release();
  return answer;
}

// Builds the control before the table is handed out, without reading the control file, which waits
// for startModule. The table is a constant of this module, so the caller must not free it.
SE_EXPORT const seControlS* quilSolidEdgeControl() {
  (void)module();
  return &controlTable;
}
