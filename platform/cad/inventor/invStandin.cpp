// The Inventor stand-in: its application, documents, views, property sets, units, file manager,
// transient objects and add-ins on the CAD automation core, served as an in-process server
// (DllGetClassObject) and, through the program beside it, as a local server. The members are
// listed in MEMBERS.md beside this file.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoControl.h"
#include "cad/automation/autoDocumentFile.h"
#include "cad/automation/autoObject.h"
#include "cad/automation/autoServer.h"
#include "cad/automation/autoValue.h"
#include "cad/automation/autoViewFiles.h"
#include "cad/automation/automationObject.h"
#include "cad/inventor/invAssembly.h"
#include "cad/inventor/invControl.h"
#include "cad/inventor/invDrawing.h"
#include "cad/inventor/invPart.h"
#include "win32/objbase.h"

// C linkage keeps the exported names unmangled and default visibility keeps them in the dynamic
// symbol table, so a program that loads the module can find them by plain name.
#define INV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace fs = std::filesystem;
using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoKindE;
using cadauto::autoMemberS;
using cadauto::autoObjectC;
using cadauto::autoRefC;

// Dispatch ids the system reaches by role only: the stand-in's own, from 90001 (MEMBERS.md).
enum : DISPID {
  // Enumerators without a value count on from the one before: idMeasureTools is 90009 and
  // idActiveEnvironment, after 90011, is 90012. A name inserted in the middle of a run renumbers
  // the rest of that run and can run into the start of the next group, so new ids belong at the
  // end of a run or need a value of their own.
  idVisible = 90001,
  idReady,
  idQuit,
  idSilentOperation,
  idActiveDocument,
  idStatusBarText,
  idFileManager,
  idTransientGeometry,
  idMeasureTools,
  idTransientBRep = 90011,
  idActiveEnvironment,
  idAdd = 90010,
  idDocumentType = 90020,
  idDisplayName,
  idDirty,
  idActivate,
  idUpdate,
  idRebuild,
  idSave,
  idClose,
  idPropertySets,
  idUnitsOfMeasure,
  idAddView = 90030,
  idViewVisible,
  idViewActivate,
  idSaveAsBitmap,
  idCloseView,
  idCommit = 90040,
  idSetName,
  idAddProperty,
  idFindProperty,
  idPropertyName,
  idPropertyValue,
  idDeleteProperty,
  idLengthUnits = 90050,
  idFormatValue,
  idGetTemplateFile = 90055,
  idCreateObjectCollection = 90060,
  idAddToCollection,
  idEntryName,
  idEntryValue,
  idCreatePoint = 90070,
  idCreatePoint2d,
  idCreateVector,
  idCreateUnitVector,
  idCreateMatrix,
  idX = 90080,
  idY,
  idZ,
  idSetCoordinateSystem = 90085,
  idGetCoordinateSystem,
  idCell,
};

// Dispatch ids the Parts give.
enum : DISPID {
  // Shared by the collections below. Zero is COM's DISPID_VALUE, so Item is also the default
  // member of an object that lists it.
  idCount = 0x7f000006,
  idItem = 0,
  idDocuments = 0x3000103,
  idAddIns = 0x3000125,
  idFlag132 = 0x3000132,
  idTransientObjects = 0x3000139,
  idFullFileName = 0x3000202,
  idViews = 0x3000204,
  idOperation209 = 0x3000209,
  idSaveAs = 0x300020a,
  idOpen = 0x3000302,
  idDisplay = 0x3000405,
  idCamera = 0x300040e,
  idAddInText = 0x300110a,
  idActivated = 0x3001104,
  idActivateAddIn = 0x3001106,
  idHasOptions = 0x3003009,
  idExport = 0x300300b,
  // The add-ins' ItemById and the translator add-in's Open.
  idAddInById = 92600,
  idTranslatorOpen = 92601,
  idApply = 0x3003609,
  idOrientation = 0x300360a,
  idCreateContext = 0x3004901,
  idCreateDataMedium = 0x3004902,
  idCreateNameValueMap = 0x3004903,
  idContextType = 0x3004a01,
  idMediumFileName = 0x3004b01,
  idMapAdd = 0x3004c02,
};

// The same value stands in invServerProgram.cpp, which passes it to serveStandinProgram.
// DllGetClassObject refuses every other class and RegisterActiveObject registers the application
// under this one, so the two constants have to change together.
constexpr CLSID applicationClass{
    0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18}};
constexpr IID IID_Application{0x70109AA0, 0x63C1, 0x11D2, {0xB7, 0x8B, 0x00, 0x60, 0xB0, 0xEC, 0x02, 0x0B}};
constexpr IID IID_AddIn{0x6ECCBC87, 0xA50D, 0x11D4, {0x8D, 0xE4, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
// The document interface every kind of document answers (the link asks an occurrence's document
// for it).
constexpr IID IID_Document{0x29F0D463, 0xC114, 0x11D2, {0xB7, 0x7F, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
// The part- and assembly-document interfaces, the stand-in's own identifiers, answered by their kind
// only (the link asks a document for them before it reaches a part's or assembly's definition).
constexpr IID IID_PartDocument{0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x53}};
constexpr IID IID_AssemblyDocument{
    0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x54}};

// Document kinds: the document type, the saved form's element, extension, new name and template.
struct kindS {
  // The number a caller passes to Documents.Add and GetTemplateFile; it also becomes the type of
  // the document's class.
  long type;
  const char* className;
  // The root element of the saved file. savedKind tells the kind of a file by this text alone,
  // whatever the file is called.
  const char* key;
  const char* extension;
  // The stem of a new document's display name; newDocument appends the running number, as in
  // "Part3".
  const char* name;
  const char* templateFile;
};
// The order of the rows matters. documentClass picks part, assembly, design element and drawing by
// the indices 0 to 3 and keeps its class descriptions in the same order, so a new kind goes at the
// end and an existing row must not move.
const kindS kinds[] = {
    {12290, "PartDocument", "INVPART", ".ipt", "Part", "part.ipt"},
    {12291, "AssemblyDocument", "INVASSEMBLY", ".iam", "Assembly", "assembly.iam"},
    {12294, "DesignElementDocument", "INVELEMENT", ".ide", "Element", "element.ide"},
    {12292, "DrawingDocument", "INVDRAWING", ".idw", "Drawing", "drawing.idw"},
};
// Gives a pointer into the static table, or null for an unknown type. The members that take a type
// from a caller turn null into E_INVALIDARG; the calls with the literal 12290 dereference the
// result directly and so rely on the part row being there.
const kindS* kindOf(long type) {
  for (const kindS& kind : kinds)
    if (kind.type == type) return &kind;
  return nullptr;
}

std::string utf8(const VARIANT& value) { return cadauto::valueText(value); }
// A text argument as it came (a null BSTR is the empty text).
std::u16string wideText(const VARIANT& value) {
  // A value that is not a BSTR also counts as the empty text. The string is built from the pointer
  // alone, so it ends at the first zero character.
  return value.vt == VT_BSTR && value.bstrVal
             ? std::u16string(reinterpret_cast<const char16_t*>(value.bstrVal))
             : std::u16string();
}

// ---- the stand-in's state ----

struct addInS {
  // The initial values are those of an ADDIN element that gives a text and no flags: it answers
  // the add-in interface, is not activated and has options.
  std::string text;
  bool addInInterface = true;
  bool activated = false;
  bool hasOptions = true;
};

// The settings read from the control file or set through the control table, together with the
// counters that run while an application lives. The control's lock guards it: makeApplication,
// startModule, lookedUp and the control table's functions that touch it take that lock first.
struct standinS {
  std::string templateFolder;
  // Documents made so far. newDocument raises it before it reads a file, so a document that could
  // not be read still uses up its number. It supplies both the item key ("doc4") and the display
  // name ("Part4").
  long added = 0;
  // What RegisterActiveObject gave for the running application; zero means nothing is registered,
  // and revokeRunning relies on that.
  DWORD runningCookie = 0;
  // Set by RUNNING and cleared by startModule when it acts on it, so the element starts one
  // application and not another at each later creation.
  bool runAtStart = false;
  // The setting, where pollsLeft is the countdown. makeApplication copies this into pollsLeft for
  // each application it makes, and each read of Ready that answers false takes one off.
  long readyAfter = 0;
  long pollsLeft = 0;
  // After quit: look-ups that still find the application (-1: never gone).
  long goneAfter = 0;
  // The countdown that quit sets from goneAfter and lookedUp takes down; it has a meaning only
  // while quitting is set.
  long lookupsLeft = 0;
  // True from an accepted quit until makeApplication makes the next application. In between
  // application() can still give the old object, so code that wants a live application has to test
  // both. With goneAfter at -1 a quit does not set it.
  bool quitting = false;
  bool decimalComma = true;
  // Kept apart from the add-in objects of the application, so that fillAddIns can build those anew
  // for each application or after a change of this list.
  std::vector<addInS> addIns;
  std::vector<std::string> statusTexts;
};
standinS& standin();

// dladdr on this function's own address names the file of the shared object that holds it, so the
// templates are found beside the module wherever it is installed: /opt/cad/inventor.so gives
// /opt/cad/templates. The name can be relative, hence the absolute path. Empty when the module's
// file cannot be found.
std::string installedTemplates() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&installedTemplates), &info) || !info.dli_fname) return {};
  return (fs::absolute(info.dli_fname).parent_path() / "templates").string();
}

size_t openDocuments();
void resetState();
// The program's hook (swapped in by quilInventorOnQuit), run once its application has left the
// running object table; null in process.
void (*programOnQuit)() = nullptr;
// The program holds itself while its quit application waits for its look-ups, or for good.
bool programHeld = false;

// One whole number from 0 to 1000000 as the element's only content.
bool countOf(const cadauto::autoTreeReaderS& reader, metaTreePtrT element, const std::string& key,
             long& out) {
  // The element must have exactly one child: first gives it and next must give nothing. READY(3)
  // yields 3, while READY() and READY(1 2) are refused. The upper bound also keeps the conversion
  // from double to long exact. out is written only on success.
  metaTreePtrT count = reader.first(element);
  int32_t nodeClass = -1;
  double value = -1;
  if (!count || reader.next(count) || reader.store.getNodeClass(count, &nodeClass) != 0 ||
      nodeClass != metaNodeInteger || reader.store.getNumber(count, &value) != 0 || value < 0 ||
      value > 1000000 || value != std::floor(value))
    return reader.fail(key, "holds one integer from 0 to 1000000");
  out = static_cast<long>(value);
  return true;
}

// The stand-in's own elements of the control file (MEMBERS.md, "Control").
bool readElement(IMetaTreeApi& store, metaTreePtrT element, const std::string& folder, std::string& error) {
  // Takes one element and tells it by its key. Each branch stores straight into the state or hands
  // the values to the matching invstandin function; false comes with a message left in error
  // through the reader.
  const cadauto::autoTreeReaderS reader{store, error};
  const std::string key = reader.key(element);
  standinS& s = standin();
  if (key == "RUNNING" || key == "DECIMALPOINT") {
    // The assignment below serves both keys, since the value assigned is the comparison itself:
    // RUNNING sets runAtStart to true, DECIMALPOINT sets decimalComma to false.
    if (reader.first(element)) return reader.fail(key, key + " holds nothing");
    (key == "RUNNING" ? s.runAtStart : s.decimalComma) = key == "RUNNING";
    return true;
  }
  if (key == "TEMPLATES" || key == "PIDFILE") {
    std::string text;
    if (!reader.text(element, key, text)) return false;
    text = cadauto::pathInFolder(text, folder);
    if (key == "TEMPLATES") {
      s.templateFolder = text;
      return true;
    }
    // PIDFILE acts while the control file is being read and keeps nothing in the state; a file
    // that cannot be written refuses the element.
    return cadauto::writeProcessIdFile(text) || reader.fail(key, "cannot write " + text);
  }
  // Changes the setting only. An application made afterwards picks it up in makeApplication; one
  // that runs already keeps its countdown, unlike with the control table's function for the polls.
  if (key == "READY") return countOf(reader, element, key, s.readyAfter);
  if (key == "VERSION") {
    // VERSION(n): the version the stand-in plays, 2009 to 2012.
    long version = 0;
    // countOf only bounds the number; setPlayedVersion decides whether it is a version that can be
    // played.
    if (!countOf(reader, element, key, version) || !invstandin::setPlayedVersion(version))
      return reader.fail(key, "holds one of the versions 2009, 2010, 2011 and 2012");
    return true;
  }
  if (key == "MOTION") return invstandin::readMotion(store, element, error);
  if (key == "THREAD") {
    // THREAD("sheet" "designation" "class"): one row of the thread fixture.
    std::string texts[3];
    // The loop refuses a missing or non-text child at any of the three places, and the test after
    // it refuses a fourth. The row is added only once all three have been read, so a refused
    // element adds none.
    metaTreePtrT text = reader.first(element);
    for (std::string& value : texts) {
      int32_t isText = 0;
      if (!text || store.isString(text, &isText) != 0 || !isText)
        return reader.fail(key, "holds three texts: sheet, designation and class");
      (void)store.getStringText(text, &value);
      text = reader.next(text);
    }
    if (text) return reader.fail(key, "holds three texts: sheet, designation and class");
    invstandin::addThreadRow(texts[0], texts[1], texts[2]);
    return true;
  }
  if (key == "REFUSECOMPUTE") {
    // REFUSECOMPUTE(n): patterns asked with the compute type n answer none.
    metaTreePtrT type = reader.first(element);
    // Read without countOf, so a negative number or one above 1000000 is taken as well; the checks
    // that remain are that there is one child and that it is an integer.
    int32_t nodeClass = -1;
    double value = 0;
    if (!type || reader.next(type) || store.getNodeClass(type, &nodeClass) != 0 ||
        nodeClass != metaNodeInteger || store.getNumber(type, &value) != 0)
      return reader.fail(key, "holds one integer");
    invstandin::refuseComputeType(static_cast<long>(value));
    return true;
  }
  if (key == "EXIT") {
    // One child only, either NEVER with nothing in it or AFTER with a count. AFTER(0) is the
    // default behaviour: the application leaves the running object table as soon as it quits.
    metaTreePtrT how = reader.first(element);
    if (!how || reader.next(how)) return reader.fail(key, "holds AFTER(n) or NEVER");
    if (reader.key(how) == "NEVER" && !reader.first(how)) {
      s.goneAfter = -1;
      // The program never goes by itself: not at quit, nor when its clients have gone.
      if (programOnQuit && !programHeld) {
        // The flag limits the program to one reference on the server process, however many places
        // ask for it. With goneAfter at -1 quit returns before gone, and gone itself would keep
        // the hold, so this reference stays.
        programHeld = true;
        CoAddRefServerProcess();
      }
      return true;
    }
    if (reader.key(how) != "AFTER") return reader.fail(key, "holds AFTER(n) or NEVER");
    return countOf(reader, how, key, s.goneAfter);
  }
  if (key == "ADDIN") {
    // ADDIN("text" ACTIVATED NOOPTIONS PLAIN): the flags in any order, each at most once.
    metaTreePtrT text = reader.first(element);
    int32_t isText = 0;
    if (!text || store.isString(text, &isText) != 0 || !isText)
      return reader.fail(key, "holds a text, then ACTIVATED, NOOPTIONS or PLAIN");
    // Starts from the defaults of addInS and lets each flag turn one of them: ADDIN("Export"
    // ACTIVATED PLAIN) gives an activated add-in with options that does not answer the add-in
    // interface.
    addInS addIn;
    std::string value;
    (void)store.getStringText(text, &value);
    addIn.text = value;
    for (metaTreePtrT flag = reader.next(text); flag; flag = reader.next(flag)) {
      const std::string name = reader.key(flag);
      // A flag is an element with nothing in it; a flag with content is refused like an unknown
      // name.
      if (reader.first(flag) || (name != "ACTIVATED" && name != "NOOPTIONS" && name != "PLAIN"))
        return reader.fail(key, "holds a text, then ACTIVATED, NOOPTIONS or PLAIN");
      if (name == "ACTIVATED") addIn.activated = true;
      if (name == "NOOPTIONS") addIn.hasOptions = false;
      if (name == "PLAIN") addIn.addInInterface = false;
    }
    // Adds to the state only. The add-in object itself is made by fillAddIns when an application
    // is created.
    s.addIns.push_back(addIn);
    return true;
  }
  return reader.fail(key, "unknown element");
}

// Built at the first call and shared from then on. It ties the control of the automation core to
// the name of the variable that gives the control file, to readElement for the elements of this
// module and to resetState for a reset.
cadauto::autoModuleControlC& module() {
  static cadauto::autoModuleControlC held({"inventor", "QUIL_INVENTOR_CONTROL", readElement, resetState});
  return held;
}

standinS& standin() {
  static standinS state;
  static std::once_flag located;
  // The template folder is looked up once, so it holds a value before a TEMPLATES element or a
  // reset touches it. installedTemplates must not call standin(), since call_once would then wait
  // for itself.
  std::call_once(located, [] { state.templateFolder = installedTemplates(); });
  return state;
}

// The core's control, whose recursive lock guards the state in this file. It is given by reference
// to the shared pointer, so a call by itself takes no share in it.
const std::shared_ptr<cadauto::autoControlC>& control() { return module().control(); }

// ---- small member forms ----

using cadauto::childGetter;
using cadauto::countedOperation;

autoObjectC* application();

// The document an object belongs to (itself for a document), or null.
autoObjectC* documentOf(autoObjectC* object) {
  // Climbs the parents until a class carries a document type. From a property the way goes through
  // its set and the collection of sets to the document; an object outside every document ends at
  // null.
  for (; object; object = object->parent())
    if (object->cls().type) return object;
  return nullptr;
}
// Dirty is what Close tests before it saves, so a change that skips this call can be lost at
// Close. For an object outside every document nothing happens.
void markModified(autoObjectC& object) {
  if (autoObjectC* document = documentOf(&object)) document->setProperty("Dirty", _variant_t(true));
}

// ---- property sets ----

// A value a saved document can carry back: no object, error or array (a file cannot hold an object,
// and a document that saved one would not open again).
bool storable(const VARIANT& value) {
  // VT_ARRAY is a flag bit beside the element type, so it needs a mask and not a comparison: an
  // array of texts has the type 0x2008.
  return value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN && value.vt != VT_ERROR && !(value.vt & VT_ARRAY);
}

// The get and put rows of Value share one dispatch id and are told apart by their kind. The schema
// names the two bag entries that go into the saved PROPERTY element, so the keys here and in the
// rows have to agree.
const autoClassS& propertyClass() {
  static const autoClassS cls{
      .name = "Property",
      .members = cadauto::members(cadauto::bagProperty(idPropertyName, u"Name", "Name", VT_BSTR, true),
                                  autoMemberS{idPropertyValue,
                                              u"Value",
                                              autoKindE::get,
                                              {},
                                              0,
                                              [](autoCallC& call) {
                                                call.setResult(call.object().property("Value"));
                                                return S_OK;
                                              }},
                                  autoMemberS{idPropertyValue,
                                              u"Value",
                                              autoKindE::put,
                                              {VT_VARIANT},
                                              1,
                                              [](autoCallC& call) {
                                                // Refused before the bag is touched, so the property
                                                // keeps its old value and the document is not marked
                                                // as modified.
                                                if (!storable(call.argument(0))) return DISP_E_TYPEMISMATCH;
                                                call.object().setProperty("Value",
                                                                          _variant_t(call.argument(0)));
                                                markModified(call.object());
                                                return S_OK;
                                              }},
                                  autoMemberS{idDeleteProperty,
                                              u"Delete",
                                              autoKindE::method,
                                              {},
                                              0,
                                              [](autoCallC& call) {
                                                // The set is fetched and marked before the removal,
                                                // while the property still belongs to it. The mark
                                                // reaches the document through the set's own
                                                // parents.
                                                autoObjectC* set = call.object().parent();
                                                if (!set) return E_UNEXPECTED;
                                                markModified(*set);
                                                return set->removeItem(&call.object()) ? S_OK : E_UNEXPECTED;
                                              }}),
      .schema = {"PROPERTY",
                 {{autoFieldS::property, "NAME", "Name"}, {autoFieldS::property, "VALUE", "Value"}}},
  };
  return cls;
}

const autoClassS& propertySetClass() {
  static const autoClassS cls{
      .name = "PropertySet",
      .members =
          cadauto::members(cadauto::bagProperty(idSetName, u"Name", "Name", VT_BSTR, true),
                           // Add(value, name): a new property; a name the set holds already fails.
                           autoMemberS{idAddProperty,
                                       u"Add",
                                       autoKindE::method,
                                       {VT_VARIANT, VT_BSTR},
                                       2,
                                       [](autoCallC& call) {
                                         if (!storable(call.argument(0))) return DISP_E_TYPEMISMATCH;
                                         const std::u16string name = wideText(call.argument(1));
                                         // The name is tested before an item is added, so a
                                         // refused Add leaves the set and the modified flag
                                         // unchanged.
                                         if (call.object().itemNamed(name)) return E_INVALIDARG;
                                         autoObjectC* property = call.object().addItem(propertyClass());
                                         // The caller gives the value first and the name second,
                                         // so argument 1 is the name and argument 0 the value.
                                         // Name has no put row, so it is fixed from here on and
                                         // the set's look-up by name stays true.
                                         property->setProperty("Name", _variant_t(call.argument(1)));
                                         property->setProperty("Value", _variant_t(call.argument(0)));
                                         markModified(call.object());
                                         call.setResult(property);
                                         return S_OK;
                                       }},
                           // Find(name): the property of that name (any case), or empty without failing.
                           autoMemberS{idFindProperty,
                                       u"Find",
                                       autoKindE::method,
                                       {VT_BSTR},
                                       1,
                                       [](autoCallC& call) {
                                         // When nothing is found no result is set and the call
                                         // still succeeds; a caller has to test for the empty
                                         // result, not for a failure code.
                                         const std::u16string name = wideText(call.argument(0));
                                         if (autoObjectC* found = call.object().itemNamed(name))
                                           call.setResult(found);
                                         return S_OK;
                                       }}),
      .collection = cadauto::autoCollectionS{idCount, idItem, true},
      .schema = {"PROPERTYSET",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::collection, "PROPERTIES", "", &propertyClass(), true}}},
  };
  return cls;
}

// The name of the standard property set a format identifier names (any case), or empty.
std::u16string standardSetName(std::u16string_view identifier) {
  // Given to the collection of property sets as its name resolver, so that a set can be asked for
  // by format identifier as well as by name. A further identifier needs only a row here.
  static const std::pair<std::u16string_view, std::u16string_view> known[] = {
      {u"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}", u"Inventor User Defined Properties"},
  };
  // Folds the letters A to Z only, which is enough for the hexadecimal digits of an identifier: A
  // (65) becomes a (97).
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  for (const auto& [id, name] : known)
    if (id.size() == identifier.size() &&
        std::equal(id.begin(), id.end(), identifier.begin(),
                   [&](char16_t x, char16_t y) { return lower(x) == lower(y); }))
      return std::u16string(name);
  return {};
}

// A set can be reached by position, by name or, through standardSetName, by format identifier.
const autoClassS& propertySetsClass() {
  static const autoClassS cls{
      .name = "PropertySets",
      .members = cadauto::members(countedOperation(idCommit, u"Commit", {}, "Commits")),
      .collection = cadauto::autoCollectionS{idCount, idItem, true, standardSetName},
  };
  return cls;
}

// ---- units of measure ----

// The value (in the database's units: centimetres, radians) in the unit, with three decimals and
// the unit text, a comma or a point between.
std::string formatted(double value, const std::string& unit) {
  // With the decimal comma on, 2.5 in the unit "mm" becomes "25.000", then "25,000" and at last
  // "25,000 mm"; with DECIMALPOINT it stays "25.000 mm". %.3f writes no group separators, so the
  // only point to replace is the decimal one. Without a unit text no blank is added.
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", invstandin::inUnit(value, unit));
  std::string out = text;
  if (standin().decimalComma)
    for (char& c : out)
      if (c == '.') c = ',';
  return unit.empty() ? out : out + " " + unit;
}

const autoClassS& unitsClass() {
  static const autoClassS cls{
      .name = "UnitsOfMeasure",
      .members = cadauto::members(
          cadauto::bagProperty(idLengthUnits, u"LengthUnits", "LengthUnits", VT_I4),
          // FormatValue(value, unit text).
          autoMemberS{idFormatValue,
                      u"FormatValue",
                      autoKindE::method,
                      {VT_R8, VT_BSTR},
                      2,
                      [](autoCallC& call) {
                        call.setResult(
                            _variant_t(formatted(call.argument(0).dblVal, utf8(call.argument(1))).c_str()));
                        return S_OK;
                      }}),
  };
  return cls;
}

// ---- views ----

const autoClassS& cameraClass() {
  static const autoClassS cls{
      .name = "Camera",
      .members =
          cadauto::members(cadauto::bagProperty(idOrientation, u"ViewOrientation", "Orientation", VT_I4),
                           countedOperation(idApply, u"Apply", {}, "Applied")),
  };
  return cls;
}

const autoClassS& viewClass() {
  static const autoClassS cls{
      .name = "View",
      .members = cadauto::members(
          cadauto::bagProperty(idViewVisible, u"Visible", "Visible", VT_BOOL),
          autoMemberS{idViewActivate,
                      u"Activate",
                      autoKindE::method,
                      {},
                      0,
                      [](autoCallC& call) {
                        // The active view is a property of the collection and not of the view, so
                        // activating another one simply replaces it. The view passes its own
                        // dispatch pointer; without a parent the call changes nothing and
                        // succeeds.
                        if (autoObjectC* views = call.object().parent())
                          views->setProperty("Active", _variant_t(call.object().dispatch()));
                        return S_OK;
                      }},
          childGetter(idCamera, u"Camera", "camera"),
          // Close: the view leaves its collection.
          autoMemberS{idCloseView,
                      u"Close",
                      autoKindE::method,
                      {},
                      0,
                      [](autoCallC& call) {
                        // Fails with E_UNEXPECTED when the view has no collection or is no longer
                        // in it, as after an earlier Close.
                        autoObjectC* views = call.object().parent();
                        return views && views->removeItem(&call.object()) ? S_OK : E_UNEXPECTED;
                      }},
          countedOperation(idDisplay, u"Display3000405", {VT_BOOL}, "Displayed"),
          // SaveAsBitmap(file, width, height): a picture of one colour, 24 bits a pixel.
          autoMemberS{idSaveAsBitmap,
                      u"SaveAsBitmap",
                      autoKindE::method,
                      {VT_BSTR, VT_I4, VT_I4},
                      3,
                      [](autoCallC& call) {
                        const long width = call.argument(1).lVal, height = call.argument(2).lVal;
                        // Checked before the picture is made: the largest one allowed, 10000 by
                        // 10000 at 3 bytes a pixel, already takes about 300 MB.
                        if (width < 1 || height < 1 || width > 10000 || height > 10000) return E_INVALIDARG;
                        std::string error;
                        const auto picture = cadauto::bitmapS::filled(width, height, 24, 0xE0, 0xE8, 0xF0);
                        return cadauto::writeBitmap(utf8(call.argument(0)), picture, error) ? S_OK : E_FAIL;
                      }}),
      .onCreate =
          [](autoObjectC& view) {
            // Each view gets a camera of its own. The key "camera" is the one the Camera getter
            // above looks up, so both have to change together.
            view.setProperty("Visible", _variant_t(true));
            view.addChild("camera", cameraClass());
          },
  };
  return cls;
}

const autoClassS& viewsClass() {
  static const autoClassS cls{
      .name = "Views",
      .members = cadauto::members(autoMemberS{idAddView,
                                              u"Add",
                                              autoKindE::method,
                                              {},
                                              0,
                                              [](autoCallC& call) {
                                                call.setResult(call.object().addItem(viewClass()));
                                                return S_OK;
                                              }}),
      .collection = cadauto::autoCollectionS{idCount, idItem, false},
  };
  return cls;
}

// ---- documents ----

HRESULT saveAs(autoObjectC& document, const std::string& path, bool copy);

// Gives a fresh list at each call, since documentClass appends the rows of one kind to it; a
// shared list would mix the members of all kinds.
std::vector<autoMemberS> documentMembers() {
  return cadauto::members(
      autoMemberS{idFullFileName,
                  u"FullFileName",
                  autoKindE::get,
                  {},
                  0,
                  [](autoCallC& call) {
                    call.setResult(call.object().property("FullFileName"));
                    return S_OK;
                  }},
      // A new full file name: the display name follows it; the file is written at the next save.
      autoMemberS{idFullFileName,
                  u"FullFileName",
                  autoKindE::put,
                  {VT_BSTR},
                  1,
                  [](autoCallC& call) {
                    // Only the two names change; no file is touched and Dirty stays as it was.
                    // "/work/bolt.ipt" gives the display name "bolt.ipt".
                    const std::string path = utf8(call.argument(0));
                    call.object().setProperty("FullFileName", _variant_t(path.c_str()));
                    call.object().setProperty("DisplayName",
                                              _variant_t(fs::path(path).filename().string().c_str()));
                    return S_OK;
                  }},
      cadauto::bagProperty(idDisplayName, u"DisplayName", "DisplayName", VT_BSTR, true),
      // A display name given: shown from now on and saved with the document ("DISPLAYNAME").
      autoMemberS{idDisplayName,
                  u"DisplayName",
                  autoKindE::put,
                  {VT_BSTR},
                  1,
                  [](autoCallC& call) {
                    // DisplayName is what the getter reads, and newDocument, openFile and saveAs
                    // also fill it from a number or a file name. GivenDisplayName is what the
                    // schema saves. Keeping them apart leaves a derived name out of the file.
                    call.object().setProperty("DisplayName", _variant_t(call.argument(0)));
                    call.object().setProperty("GivenDisplayName", _variant_t(call.argument(0)));
                    return S_OK;
                  }},
      cadauto::bagProperty(idDirty, u"Dirty", "Dirty", VT_BOOL),
      autoMemberS{idActivate,
                  u"Activate",
                  autoKindE::method,
                  {},
                  0,
                  [](autoCallC& call) {
                    // The active document is kept once, on the application; ActiveDocument reads
                    // it there and Close clears it.
                    application()->setProperty("Active", _variant_t(call.object().dispatch()));
                    return S_OK;
                  }},
      countedOperation(idUpdate, u"Update", {}, "Updates"),
      countedOperation(idRebuild, u"Rebuild", {}, "Rebuilds"),
      countedOperation(idOperation209, u"Operation3000209", {}, "Operations3000209"),
      autoMemberS{idSave,
                  u"Save",
                  autoKindE::method,
                  {},
                  0,
                  [](autoCallC& call) {
                    // A new document has an empty full file name, so it cannot be saved this way
                    // until SaveAs or a put of FullFileName has named it.
                    const std::string path = utf8(call.object().property("FullFileName"));
                    return path.empty() ? E_FAIL : saveAs(call.object(), path, false);
                  }},
      // SaveAs(file, copy): with copy the document keeps its names and its modified flag.
      autoMemberS{idSaveAs,
                  u"SaveAs",
                  autoKindE::method,
                  {VT_BSTR, VT_BOOL},
                  2,
                  [](autoCallC& call) {
                    return saveAs(call.object(), utf8(call.argument(0)),
                                  call.argument(1).boolVal != VARIANT_FALSE);
                  }},
      // Close(optional skip save): without skipping, changes of a named document are saved first.
      autoMemberS{idClose,
                  u"Close",
                  autoKindE::method,
                  {VT_BOOL},
                  0,
                  [](autoCallC& call) {
                    // The steps depend on their order: save first, since a failed save returns
                    // here and leaves the document open and active; then clear the active
                    // document; then remove the document from its collection.
                    autoObjectC& document = call.object();
                    autoObjectC* documents = document.parent();
                    if (!documents) return E_UNEXPECTED;
                    // A left-out argument counts as false, so a plain Close saves.
                    const bool skip = !call.missing(0) && call.argument(0).boolVal != VARIANT_FALSE;
                    const std::string path = utf8(document.property("FullFileName"));
                    const _variant_t dirty = document.property("Dirty");
                    // A document that has no file name is closed without saving and without
                    // failing, and its changes go with it.
                    if (!skip && !path.empty() && dirty.vt == VT_BOOL && dirty.boolVal)
                      if (HRESULT saved = saveAs(document, path, false); FAILED(saved)) return saved;
                    // Compared by dispatch pointer. Without this step the application's property
                    // would still hold the closed document and ActiveDocument would hand it out.
                    const _variant_t active = application()->property("Active");
                    if (active.vt == VT_DISPATCH && active.pdispVal == document.dispatch())
                      application()->setProperty("Active", _variant_t(static_cast<IDispatch*>(nullptr)));
                    return documents->removeItem(&document) ? S_OK : E_UNEXPECTED;
                  }},
      childGetter(idViews, u"Views", "views"), childGetter(idPropertySets, u"PropertySets", "propertySets"),
      childGetter(idUnitsOfMeasure, u"UnitsOfMeasure", "units"));
}

// Builds the class descriptions of all kinds at the first call, each as the common members plus
// those of its kind. The list does not change afterwards, so the references returned stay valid
// and a class can be recognised by its address. An unknown type gets the part's class.
const autoClassS& documentClass(long type) {
  static const std::vector<autoClassS> classes = [] {
    std::vector<autoClassS> out;
    for (const kindS& kind : kinds) {
      autoClassS c;
      c.name = kind.className;
      c.interfaces = {IID_Document};
      c.type = autoClassS::typeS{kind.type, idDocumentType};
      c.members = documentMembers();
      // A design element is read as a part document (its definition, bodies and features); the part
      // document interface stays the part's own.
      const bool part = kind.type == kinds[0].type || kind.type == kinds[2].type,
                 assembly = kind.type == kinds[1].type;
      if (kind.type == kinds[0].type) c.interfaces.push_back(IID_PartDocument);
      if (assembly) c.interfaces.push_back(IID_AssemblyDocument);
      const bool drawing = kind.type == kinds[3].type;
      if (part) cadauto::appendMembers(c.members, invstandin::partDocumentMembers());
      if (assembly) cadauto::appendMembers(c.members, invstandin::assemblyDocumentMembers());
      if (drawing) cadauto::appendMembers(c.members, invstandin::drawingDocumentMembers());
      // Runs for each document made, long after the loop has ended, so the three flags are
      // captured by value. It gives the document its fixed children: one view, the three standard
      // property sets and the units, then those of its kind.
      c.onCreate = [part, assembly, drawing](autoObjectC& document) {
        document.addChild("views", viewsClass())->addItem(viewClass());
        autoObjectC* sets = document.addChild("propertySets", propertySetsClass());
        for (const char* name : {"Inventor Summary Information", "Design Tracking Properties",
                                 "Inventor User Defined Properties"})
          sets->addItem(propertySetClass())->setProperty("Name", _variant_t(name));
        document.addChild("units", unitsClass())->setProperty("LengthUnits", _variant_t(11269L));
        // Documents start unmodified. newDocument sets this again at its end, since reading a file
        // comes in between.
        document.setProperty("Dirty", _variant_t(false));
        if (part) invstandin::addPartChildren(document);
        if (assembly) invstandin::addAssemblyChildren(document);
        if (drawing) invstandin::addDrawingChildren(document);
      };
      // Maps the document to its saved element. The third text of a field is the bag key or child
      // name used in onCreate and elsewhere, so renaming a child there also needs a change here. A
      // field whose last value is true may be left out of the file.
      c.schema = {kind.key,
                  {{autoFieldS::path, "TEMPLATE", "Template", nullptr, true},
                   {autoFieldS::collection, "PROPERTYSETS", "propertySets", &propertySetClass()}}};
      if (part) {
        for (autoFieldS& field : invstandin::partDocumentFields()) c.schema.fields.push_back(field);
        for (autoFieldS& field : invstandin::familyFields(false)) c.schema.fields.push_back(field);
        // Last: the number of bodies, left out while the part has its one body.
        c.schema.fields.push_back({autoFieldS::property, "BODIES", "BodyCount", nullptr, true});
      }
      if (assembly)
        for (autoFieldS& field : invstandin::assemblyDocumentFields()) c.schema.fields.push_back(field);
      if (drawing)
        for (autoFieldS& field : invstandin::drawingDocumentFields()) c.schema.fields.push_back(field);
      // Last of every kind: the display name given through DisplayName, left out when none was.
      c.schema.fields.push_back({autoFieldS::property, "DISPLAYNAME", "GivenDisplayName", nullptr, true});
      out.push_back(std::move(c));
    }
    return out;
  }();
  // The position in kinds is also the position in classes, since the loop above pushes one class
  // for each row.
  for (size_t k = 0; k < std::size(kinds); ++k)
    if (kinds[k].type == type) return classes[k];
  return classes[0];
}

// The names and the modified flag change only after the file has been written, so a failed save
// leaves the document as it was. The reason goes to standard error and the caller sees E_FAIL
// alone.
HRESULT saveAs(autoObjectC& document, const std::string& path, bool copy) {
  std::string error;
  if (!cadauto::saveDocument(document, path, error)) {
    std::fprintf(stderr, "inventor: %s\n", error.c_str());
    return E_FAIL;
  }
  if (!copy) {
    document.setProperty("FullFileName", _variant_t(path.c_str()));
    document.setProperty("DisplayName", _variant_t(fs::path(path).filename().string().c_str()));
    document.setProperty("Dirty", _variant_t(false));
  }
  return S_OK;
}

// The kind of a saved document: its file's element, or null.
const kindS* savedKind(const std::string& path) {
  // Reads the whole file only to look at the key of its root, so INVASSEMBLY means an assembly
  // whatever the extension says. No control store, an unreadable file and an unknown root all give
  // null, and no message is printed here.
  IMetaTreeApi* store = control()->store();
  metaTreePtrT root = nullptr;
  std::string error;
  if (!store || !cadauto::readTreeFile(*store, path, root, error) || !root) return nullptr;
  std::string key;
  (void)store->getKeyText(root, &key);
  // The tree belongs to this function, and the key has been copied out of it, so it can be
  // released before the comparison.
  cadauto::releaseChain(*store, root);
  for (const kindS& kind : kinds)
    if (key == kind.key) return &kind;
  return nullptr;
}

// Fills a new document from its file: the file's content takes the place of its fixed children,
// and an assembly reads its member files. False with a message.
bool readDocumentFile(autoObjectC& document, const std::string& file, std::string& error) {
  // onCreate has already given the document its three standard sets. They are removed first, since
  // the file brings its own and the document would otherwise hold both. Items count from 1, so
  // removing item 1 until none is left empties the collection.
  autoObjectC* sets = document.child("propertySets");
  while (sets->count()) sets->removeItem(sets->item(1));
  // These are called whatever the kind of the document is, and before openDocument, so that what
  // the file brings is not cleared again.
  invstandin::clearPartChildren(document);
  invstandin::clearAssemblyChildren(document);
  invstandin::clearFamilyChildren(document);
  invstandin::clearDrawingChildren(document);
  if (!cadauto::openDocument(document, file, error)) return false;
  // Comes after openDocument, which has to have filled the document before the saved bodies can be
  // applied.
  if (!invstandin::applySavedBodies(document, error)) {
    error = file + ": " + error;
    return false;
  }
  // Only an assembly (12291) goes on to its member files, and it needs the path of its own file
  // for that; every other kind is finished here.
  const _variant_t type = document.property("Type");
  return type.vt != VT_I4 || type.lVal != 12291 || invstandin::readAssemblyMembers(document, file, error);
}

// A new document of the kind in the documents collection, read from file when one is given
// (null with status: the file could not be read, and no document was made).
autoObjectC* newDocument(autoObjectC& documents, const kindS& kind, const std::string& file,
                         HRESULT& status) {
  // The number is raised in the same expression that makes the key, so each document gets a new
  // one: after "doc2" comes "doc3". The document is in the collection from here on, before its
  // file has been read.
  autoObjectC* document =
      documents.addItem(documentClass(kind.type), "doc" + std::to_string(++standin().added));
  if (!file.empty()) {
    std::string error;
    if (!readDocumentFile(*document, file, error)) {
      std::fprintf(stderr, "inventor: %s\n", error.c_str());
      // A document read only in part must not stay in the collection, so it is taken out again
      // before the failure is reported.
      documents.removeItem(document);
      status = E_FAIL;
      return nullptr;
    }
  }
  // Set after reading, so a document made from a template is a new, unnamed and unmodified one:
  // with number 5 a part is called "Part5". openFile puts the real file name in afterwards.
  document->setProperty("FullFileName", _variant_t(""));
  document->setProperty("DisplayName", _variant_t((kind.name + std::to_string(standin().added)).c_str()));
  document->setProperty("Dirty", _variant_t(false));
  // Every document made here becomes the active one; openSavedDocument has to put the earlier one
  // back because of this.
  application()->setProperty("Active", _variant_t(document->dispatch()));
  status = S_OK;
  return document;
}

// The document of a saved file in the documents: one open under that full name already, else
// the file opened (null: the file could not be read, its message on standard error).
// Whether the file is one of the exchange formats a part is made from (.igs, .stp, .ste, .step,
// without regard to case).
bool isForeignPartFile(const std::string& path) {
  // "Bolt.STEP" gives ".step" and is accepted. The cast to unsigned char is needed since
  // std::tolower is undefined for negative values, which bytes beyond ASCII can have.
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".igs" || extension == ".stp" || extension == ".ste" || extension == ".step";
}

// A new part document made from an exchange file, keeping the file's name and size (-1 when the
// size cannot be taken); the file's content is not read.
autoObjectC* openForeignPart(autoObjectC& documents, const std::string& path) {
  // The document is an ordinary new part: newDocument gets no file, FullFileName stays empty and
  // Save fails until a name is given. Only the two Foreign properties tell where it came from.
  HRESULT status = E_FAIL;
  autoObjectC* document = newDocument(documents, *kindOf(12290), "", status);
  if (!document) return nullptr;
  std::error_code failed;
  const auto size = fs::file_size(path, failed);
  document->setProperty("ForeignFile", _variant_t(fs::path(path).filename().string().c_str()));
  // The error code form of file_size does not throw, so a file that cannot be found still gives a
  // document, with the size -1.
  document->setProperty("ForeignSize", _variant_t(static_cast<long>(failed ? -1 : size)));
  return document;
}

// Tries three ways in turn: a document open already, an exchange file, a saved document. Paths are
// compared as plain text, so two spellings of one file count as two. A document found open is
// returned as it is, without becoming active.
autoObjectC* openFile(autoObjectC& documents, const std::string& path) {
  for (size_t k = 1; k <= documents.count(); ++k)
    if (utf8(documents.item(k)->property("FullFileName")) == path) return documents.item(k);
  // Has to come before savedKind, which expects the root element of a saved document and gives
  // null for an exchange file.
  if (isForeignPartFile(path)) return openForeignPart(documents, path);
  const kindS* kind = savedKind(path);
  HRESULT status = E_FAIL;
  autoObjectC* document = kind ? newDocument(documents, *kind, path, status) : nullptr;
  if (!document) return nullptr;
  // newDocument has just left the document unnamed, so its file name can only be set now. From
  // here on a second call with the same path finds this document.
  document->setProperty("FullFileName", _variant_t(path.c_str()));
  document->setProperty("DisplayName", _variant_t(fs::path(path).filename().string().c_str()));
  return document;
}

const autoClassS& documentsClass() {
  static const autoClassS cls{
      .name = "Documents",
      .members = cadauto::members(
          // Add(type, optional template, optional visible): a new document, from the template
          // file when one is given.
          autoMemberS{idAdd,
                      u"Add",
                      autoKindE::method,
                      {VT_I4, VT_BSTR, VT_BOOL},
                      1,
                      [](autoCallC& call) {
                        const kindS* kind = kindOf(call.argument(0).lVal);
                        if (!kind) return E_INVALIDARG;
                        std::string templ = call.missing(1) ? "" : utf8(call.argument(1));
                        // Both are pointers into kinds, so comparing them compares the kinds. A
                        // template that cannot be read gives null and is refused in the same way,
                        // before a document is made or a number used.
                        if (!templ.empty() && savedKind(templ) != kind) return E_INVALIDARG;
                        HRESULT status = S_OK;
                        autoObjectC* document = newDocument(call.object(), *kind, templ, status);
                        if (!document) return status;
                        // Set after newDocument, so it replaces a Template the template file
                        // itself may have brought. The schema saves it as TEMPLATE.
                        if (!templ.empty()) document->setProperty("Template", _variant_t(templ.c_str()));
                        call.setResult(document);
                        return S_OK;
                      }},
          // Open(full file name, optional visible): a saved document, or a new part made from an
          // exchange file; one open already answers that document.
          autoMemberS{idOpen,
                      u"Open",
                      autoKindE::method,
                      {VT_BSTR, VT_BOOL},
                      1,
                      [](autoCallC& call) {
                        autoObjectC* document = openFile(call.object(), utf8(call.argument(0)));
                        if (!document) return E_FAIL;
                        call.setResult(document);
                        return S_OK;
                      }}),
      .collection = cadauto::autoCollectionS{idCount, idItem, false},
  };
  return cls;
}

// ---- file manager ----

const autoClassS& fileManagerClass() {
  static const autoClassS cls{
      .name = "FileManager",
      .members = cadauto::members(
          // GetTemplateFile(type, system of measure, optional draft standard, optional sub-type):
          // the installed template of the document type; the other values are kept in the journal.
          autoMemberS{idGetTemplateFile,
                      u"GetTemplateFile",
                      autoKindE::method,
                      {VT_I4, VT_I4, VT_VARIANT, VT_VARIANT},
                      1,
                      [](autoCallC& call) {
                        // Only the first argument is required and used. The path is put together
                        // and not checked: with the folder /opt/templates, 12291 gives
                        // /opt/templates/assembly.iam.
                        const kindS* kind = kindOf(call.argument(0).lVal);
                        if (!kind) return E_INVALIDARG;
                        call.setResult(_variant_t(
                            (fs::path(standin().templateFolder) / kind->templateFile).string().c_str()));
                        return S_OK;
                      }}),
  };
  return cls;
}

// ---- transient objects ----

// The objects the caller adds, of any kind (the null object too), kept as "Object1", "Object2", ...
const autoClassS& objectCollectionClass() {
  // Does not use the core's collection form, since its entries are references to objects made
  // elsewhere. They lie in the bag under numbered keys, and Count is the highest number in use.
  static const autoClassS cls{
      .name = "ObjectCollection",
      .members = cadauto::members(
          autoMemberS{idAddToCollection,
                      u"Add",
                      autoKindE::method,
                      {VT_DISPATCH},
                      1,
                      [](autoCallC& call) {
                        // Count does not exist before the first Add, so a missing value reads as 0
                        // and the first object becomes "Object1".
                        const _variant_t count = call.object().property("Count");
                        const long next = (count.vt == VT_I4 ? count.lVal : 0L) + 1;
                        call.object().setProperty("Object" + std::to_string(next),
                                                  _variant_t(call.argument(0)));
                        call.object().setProperty("Count", _variant_t(next));
                        return S_OK;
                      }},
          autoMemberS{idCount,
                      u"Count",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        const _variant_t count = call.object().property("Count");
                        call.setResult(_variant_t(count.vt == VT_I4 ? count.lVal : 0L));
                        return S_OK;
                      }},
          autoMemberS{idItem,
                      u"Item",
                      autoKindE::method,
                      {VT_I4},
                      1,
                      [](autoCallC& call) {
                        // Positions count from 1. An empty collection has no Count yet, so every
                        // position is refused, as is one beyond the end.
                        const long position = call.argument(0).lVal;
                        const _variant_t count = call.object().property("Count");
                        if (position < 1 || count.vt != VT_I4 || position > count.lVal)
                          return DISP_E_BADINDEX;
                        call.setResult(call.object().property("Object" + std::to_string(position)));
                        return S_OK;
                      }}),
  };
  return cls;
}

// SaveCopyAs and the translator's Open recognise a context by the address of this description, so
// an object of another class with the same members is refused there.
const autoClassS& contextClass() {
  static const autoClassS cls{
      .name = "TranslationContext",
      .members = cadauto::members(cadauto::bagProperty(idContextType, u"Type", "Type", VT_I4)),
  };
  return cls;
}

const autoClassS& dataMediumClass() {
  static const autoClassS cls{
      .name = "DataMedium",
      .members = cadauto::members(cadauto::bagProperty(idMediumFileName, u"FileName", "FileName", VT_BSTR)),
  };
  return cls;
}

const autoClassS& mapEntryClass() {
  static const autoClassS cls{
      .name = "NameValue",
      .members = cadauto::members(cadauto::bagProperty(idEntryName, u"Name", "Name", VT_BSTR, true),
                                  cadauto::bagProperty(idEntryValue, u"Value", "Value", VT_VARIANT)),
  };
  return cls;
}

const autoClassS& nameValueMapClass() {
  static const autoClassS cls{
      .name = "NameValueMap",
      .members = cadauto::members(
          // Add(name, value): a new entry; a name the map holds already (any case) takes the value.
          autoMemberS{idMapAdd,
                      u"Add",
                      autoKindE::method,
                      {VT_BSTR, VT_VARIANT},
                      2,
                      [](autoCallC& call) {
                        // The look-up decides between a new entry and an old one. An entry that
                        // gets a new value keeps its place and the spelling of its first name, and
                        // writeDwf writes the options in that order.
                        const std::u16string name = wideText(call.argument(0));
                        autoObjectC* entry = call.object().itemNamed(name);
                        if (!entry) {
                          entry = call.object().addItem(mapEntryClass());
                          entry->setProperty("Name", _variant_t(call.argument(0)));
                        }
                        entry->setProperty("Value", _variant_t(call.argument(1)));
                        return S_OK;
                      }}),
      .collection = cadauto::autoCollectionS{idCount, idItem, true},
  };
  return cls;
}

// A new object of the class, held by the transient objects as its next item.
autoMemberS creator(DISPID id, std::u16string name, const autoClassS& (*cls)()) {
  // Takes the function that gives the class and not the class itself, so a description is built
  // when the member is first called. The new object becomes an item of the transient objects,
  // which hold it besides the caller.
  return {id, std::move(name), autoKindE::method, {}, 0, [cls](autoCallC& call) {
            call.setResult(call.object().addItem(cls()));
            return S_OK;
          }};
}

const autoClassS& transientObjectsClass() {
  static const autoClassS cls{
      .name = "TransientObjects",
      .members = cadauto::members(
          creator(idCreateObjectCollection, u"CreateObjectCollection", objectCollectionClass),
          creator(idCreateContext, u"CreateTranslationContext", contextClass),
          creator(idCreateDataMedium, u"CreateDataMedium", dataMediumClass),
          creator(idCreateNameValueMap, u"CreateNameValueMap", nameValueMapClass)),
  };
  return cls;
}

// ---- transient geometry ----

// Points, 2D points, vectors and unit vectors keep their coordinates X, Y (and Z) in the bag; a
// unit vector's are made unit at creation and cannot be put. Points and vectors answer them also
// by the ids the thread code reads (from `also` down: X, Y, Z).
std::vector<autoMemberS> coordinates(bool z, bool unit, DISPID also = 0) {
  // Each axis gets up to two rows over one bag entry. With also 0x4000935 X answers 0x4000935, Y
  // 0x4000934 and Z 0x4000933, besides idX, idY and idZ. Without also the second id is 0 and is
  // skipped. unit is passed on as the flag for a property that cannot be put.
  std::vector<autoMemberS> rows;
  const std::pair<DISPID, char16_t> axes[] = {{idX, u'X'}, {idY, u'Y'}, {idZ, u'Z'}};
  for (size_t k = 0; k < (z ? 3u : 2u); ++k)
    for (DISPID id : {axes[k].first, also ? also - static_cast<DISPID>(k) : 0})
      if (id)
        cadauto::appendMembers(
            rows, cadauto::bagProperty(id, std::u16string(1, axes[k].second),
                                       std::string(1, static_cast<char>(axes[k].second)), VT_R8, unit));
  return rows;
}
// A coordinate that is missing or is not a double reads as 0, as Z of a 2D point does.
double coordinate(const autoObjectC& object, const char* key) {
  const _variant_t value = object.property(key);
  return value.vt == VT_R8 ? value.dblVal : 0.0;
}

const autoClassS& pointClass() {
  static const autoClassS cls{.name = "Point", .members = coordinates(true, false, 0x4000935)};
  return cls;
}
const autoClassS& point2dClass() {
  static const autoClassS cls{.name = "Point2d", .members = coordinates(false, false)};
  return cls;
}
const autoClassS& vectorClass() {
  static const autoClassS cls{.name = "Vector", .members = coordinates(true, false, 0x4000b35)};
  return cls;
}
// The plane vectors of the 2D build's geometry factory.
const autoClassS& vector2dClass() {
  static const autoClassS cls{.name = "Vector2d", .members = coordinates(false, false)};
  return cls;
}
// The same ids as a vector, so code that reads a vector's coordinates can read these too. The
// coordinates cannot be put, which keeps the length at 1 after creation.
const autoClassS& unitVectorClass() {
  static const autoClassS cls{.name = "UnitVector", .members = coordinates(true, true, 0x4000b35)};
  return cls;
}

// A 4 x 4 matrix, identity at creation: columns 1 to 3 the axes, column 4 the origin, kept as
// "Cell11" ... "Cell44".
std::string cellKey(long row, long column) { return "Cell" + std::to_string(row) + std::to_string(column); }
// Fills rows 1 to 3 only; row 4 keeps the 0, 0, 0, 1 of the identity. An origin at (5, 0, 2) in
// column 4 becomes Cell14 = 5, Cell24 = 0 and Cell34 = 2.
void setColumn(autoObjectC& matrix, long column, autoObjectC& from) {
  const char* keys[] = {"X", "Y", "Z"};
  for (long row = 1; row <= 3; ++row)
    matrix.setProperty(cellKey(row, column), _variant_t(coordinate(from, keys[row - 1])));
}
// The opposite way of setColumn. It writes to the bag directly, so it can also fill a unit vector,
// whose coordinates a caller cannot put.
void getColumn(autoObjectC& matrix, long column, autoObjectC& into) {
  const char* keys[] = {"X", "Y", "Z"};
  for (long row = 1; row <= 3; ++row) into.setProperty(keys[row - 1], matrix.property(cellKey(row, column)));
}
autoObjectC* geometryArgument(autoCallC& call, size_t k, const autoClassS& cls);

// SetCoordinateSystem and GetCoordinateSystem (origin point, x, y and z vectors or unit vectors):
// move takes the coordinates between a column of the matrix (1 to 3 the axes, 4 the origin) and an
// object.
autoMemberS coordinateSystemMember(DISPID id, std::u16string name,
                                   void (*move)(autoObjectC&, long, autoObjectC&)) {
  return {id,
          std::move(name),
          autoKindE::method,
          {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH, VT_DISPATCH},
          4,
          [move](autoCallC& call) {
            // The caller gives the origin first, the matrix keeps it last. The array is therefore
            // in column order, x, y, z and origin, so that the loop below can use column - 1 as
            // its index.
            autoObjectC* objects[] = {
                geometryArgument(call, 1, vectorClass()), geometryArgument(call, 2, vectorClass()),
                geometryArgument(call, 3, vectorClass()), geometryArgument(call, 0, pointClass())};
            // All four are checked before the first column moves, so a refused call leaves the
            // matrix, or the objects it would fill, unchanged.
            for (autoObjectC* object : objects)
              if (!object) return E_INVALIDARG;
            for (long column = 1; column <= 4; ++column) move(call.object(), column, *objects[column - 1]);
            return S_OK;
          }};
}

// GetCoordinateSystem(origin, x, y, z), each by reference: a point and vectors of the transient
// geometry take the coordinates; a null object is answered by a new one the matrix holds.
autoMemberS coordinateSystemGetter() {
  return {idGetCoordinateSystem,
          u"GetCoordinateSystem",
          autoKindE::method,
          std::vector<VARTYPE>(4, VT_BYREF | VT_DISPATCH),
          4,
          [](autoCallC& call) {
            // Works in two passes: the first checks what the caller gave, the second makes the
            // missing objects and fills all four. A wrong object in the last place is thus found
            // before anything is made or written.
            autoObjectC* objects[4] = {};
            for (size_t k = 0; k < 4; ++k) {
              // The argument holds the address of the caller's variable, so the object itself is
              // one step further. A null there is allowed and leaves objects[k] empty for the
              // second pass.
              IDispatch* given = *static_cast<IDispatch**>(call.argument(k).byref);
              const autoClassS& cls = k == 0 ? pointClass() : vectorClass();
              if (!given) continue;
              autoObjectC* found = autoObjectC::fromDispatch(control(), given);
              // Classes are compared by the address of their description. For the three axes (k
              // above 0) a unit vector is as good as a vector; the origin must be a point.
              if (!found || !(&found->cls() == &cls || (k > 0 && &found->cls() == &unitVectorClass())))
                return E_INVALIDARG;
              objects[k] = found;
            }
            for (size_t k = 0; k < 4; ++k) {
              if (!objects[k]) {
                objects[k] = call.object().addItem(k == 0 ? pointClass() : vectorClass());
                call.setOut(k, _variant_t(objects[k]->dispatch()));
              }
              // The origin, argument 0, comes from column 4; the arguments 1 to 3 are the columns
              // of the same number.
              getColumn(call.object(), k == 0 ? 4 : static_cast<long>(k), *objects[k]);
            }
            return S_OK;
          }};
}

const autoClassS& matrixClass() {
  static const autoClassS cls{
      .name = "Matrix",
      .members = cadauto::members(
          coordinateSystemMember(idSetCoordinateSystem, u"SetCoordinateSystem", setColumn),
          coordinateSystemGetter(),
          autoMemberS{idCell,
                      u"Cell",
                      autoKindE::get,
                      {VT_I4, VT_I4},
                      2,
                      [](autoCallC& call) {
                        const long row = call.argument(0).lVal, column = call.argument(1).lVal;
                        // Rows and columns count from 1. Row 4 can be read too, although no member
                        // of this class writes it.
                        if (row < 1 || row > 4 || column < 1 || column > 4) return E_INVALIDARG;
                        call.setResult(call.object().property(cellKey(row, column)));
                        return S_OK;
                      }}),
      .onCreate =
          [](autoObjectC& matrix) {
            // Every cell gets a double from the start, so Cell and getColumn find a value before a
            // coordinate system has been set.
            for (long row = 1; row <= 4; ++row)
              for (long column = 1; column <= 4; ++column)
                matrix.setProperty(cellKey(row, column), _variant_t(row == column ? 1.0 : 0.0));
          },
  };
  return cls;
}

// Gives the object behind an argument only when it is of the class wanted, else null, which the
// callers turn into E_INVALIDARG.
autoObjectC* geometryArgument(autoCallC& call, size_t k, const autoClassS& cls) {
  const VARIANT& given = call.argument(k);
  autoObjectC* found =
      given.vt == VT_DISPATCH ? autoObjectC::fromDispatch(control(), given.pdispVal) : nullptr;
  // A unit vector serves where a vector does.
  if (found && (&found->cls() == &cls || (&cls == &vectorClass() && &found->cls() == &unitVectorClass())))
    return found;
  return nullptr;
}

// A new geometry object of the class with the coordinates the call gives (none for a matrix).
autoMemberS geometryCreator(DISPID id, std::u16string name, const autoClassS& (*cls)(), size_t axes) {
  // No argument is required; one left out counts as 0. For a matrix axes is 0, so the member takes
  // no arguments and the identity from onCreate stays as it is.
  std::vector<VARTYPE> arguments(axes, VT_R8);
  return {id, std::move(name), autoKindE::method, std::move(arguments), 0, [cls, axes](autoCallC& call) {
            double values[3] = {0, 0, 0};
            for (size_t k = 0; k < axes; ++k) values[k] = call.missing(k) ? 0.0 : call.argument(k).dblVal;
            if (&cls() == &unitVectorClass()) {
              // (3, 0, 4) has the length 5 and becomes (0.6, 0, 0.8). The test is written as a
              // negation so that it also catches NaN; the zero vector and a length that overflows
              // to infinity are refused too. All this comes before addItem, so a refused call
              // makes no object.
              const double length =
                  std::sqrt(values[0] * values[0] + values[1] * values[1] + values[2] * values[2]);
              if (!(length > 0) || !std::isfinite(length)) return E_INVALIDARG;
              for (double& value : values) value /= length;
            }
            autoObjectC* made = call.object().addItem(cls());
            const char* keys[] = {"X", "Y", "Z"};
            for (size_t k = 0; k < axes; ++k) made->setProperty(keys[k], _variant_t(values[k]));
            call.setResult(made);
            return S_OK;
          }};
}

const autoClassS& transientGeometryClass() {
  static const autoClassS cls{
      .name = "TransientGeometry",
      .members =
          cadauto::members(geometryCreator(idCreatePoint, u"CreatePoint", pointClass, 3),
                           geometryCreator(idCreatePoint2d, u"CreatePoint2d", point2dClass, 2),
                           geometryCreator(idCreateVector, u"CreateVector", vectorClass, 3),
                           geometryCreator(idCreateUnitVector, u"CreateUnitVector", unitVectorClass, 3),
                           geometryCreator(idCreateMatrix, u"CreateMatrix", matrixClass, 0),
                           // The plane points and vectors of the 2D build, by the ids it calls.
                           geometryCreator(0x4004686, u"CreatePoint2dOfSketch", point2dClass, 2),
                           geometryCreator(0x400468a, u"CreateVector2d", vector2dClass, 2)),
  };
  return cls;
}

// ---- add-ins ----

// Writes the export file: DWF( DOCUMENT(full name) CONTEXT(type) OPTIONS( OPTION(NAME VALUE) ... ) ).
HRESULT writeDwf(autoObjectC& document, autoObjectC& context, autoObjectC& options, const std::string& path) {
  // Builds the tree from the inside out and writes it with the journal's writer. appendChild takes
  // the child first and the parent second. The caller has checked the classes of the three
  // objects, so the bag keys used here are the ones their members fill.
  IMetaTreeApi* store = control()->store();
  if (!store) return E_FAIL;
  // An element with one child, or an empty one when content is null, as for OPTIONS, which is
  // filled in the loop.
  auto element = [&](const char* key, metaTreePtrT content) {
    metaTreePtrT node = nullptr;
    (void)store->newElementNode(key, &node);
    if (content) (void)store->appendChild(content, node);
    return node;
  };
  auto value = [&](const _variant_t& held) { return cadauto::valueNode(*store, held, {}); };
  metaTreePtrT root = element("DWF", element("DOCUMENT", value(document.property("FullFileName"))));
  (void)store->appendChild(element("CONTEXT", value(context.property("Type"))), root);
  metaTreePtrT all = element("OPTIONS", nullptr);
  for (size_t k = 1; k <= options.count(); ++k) {
    metaTreePtrT option = element("OPTION", element("NAME", value(options.item(k)->property("Name"))));
    (void)store->appendChild(element("VALUE", value(options.item(k)->property("Value"))), option);
    (void)store->appendChild(option, all);
  }
  (void)store->appendChild(all, root);
  std::string error;
  return cadauto::writeJournalFile(*store, root, path, error) ? S_OK : E_FAIL;
}

autoObjectC* objectArgument(autoCallC& call, size_t k) {
  const VARIANT& given = call.argument(k);
  return given.vt == VT_DISPATCH ? autoObjectC::fromDispatch(control(), given.pdispVal) : nullptr;
}

// Both descriptions have the same members; they differ in their name and in whether a query for
// IID_AddIn is answered. The name is what a rule or journal filter of the control gives as the
// class, so "AddIn" and "PlainAddIn" are addressed separately.
const autoClassS& addInClass(bool addInInterface) {
  static const auto make = [](bool withInterface) {
    return autoClassS{
        .name = withInterface ? "AddIn" : "PlainAddIn",
        .interfaces = withInterface ? std::vector<IID>{IID_AddIn} : std::vector<IID>{},
        .members = cadauto::members(
            cadauto::bagProperty(idAddInText, u"Description", "Description", VT_BSTR, true),
            cadauto::bagProperty(idActivated, u"Activated", "Activated", VT_BOOL, true),
            autoMemberS{idActivateAddIn,
                        u"Activate",
                        autoKindE::method,
                        {},
                        0,
                        [](autoCallC& call) {
                          call.object().setProperty("Activated", _variant_t(true));
                          return S_OK;
                        }},
            // HasOptions(document, context, options): whether the add-in offers options.
            autoMemberS{idHasOptions,
                        u"HasOptions",
                        autoKindE::get,
                        {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH},
                        3,
                        [](autoCallC& call) {
                          call.setResult(call.object().property("HasOptions"));
                          return S_OK;
                        }},
            // Export(document, context, options, medium): the export file the medium names; an add-in
            // that is not activated fails.
            autoMemberS{idExport,
                        u"SaveCopyAs",
                        autoKindE::method,
                        {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH, VT_DISPATCH},
                        4,
                        [](autoCallC& call) {
                          // Tested before the arguments, so an add-in that is not activated
                          // answers E_FAIL even when the arguments are wrong as well.
                          const _variant_t activated = call.object().property("Activated");
                          if (activated.vt != VT_BOOL || !activated.boolVal) return E_FAIL;
                          autoObjectC* document = objectArgument(call, 0);
                          autoObjectC* context = objectArgument(call, 1);
                          autoObjectC* options = objectArgument(call, 2);
                          autoObjectC* medium = objectArgument(call, 3);
                          // A document is recognised by having a document type, so every kind is
                          // accepted. The other three must be exactly the objects that the
                          // transient objects create.
                          if (!document || !document->cls().type || !context ||
                              &context->cls() != &contextClass() || !options ||
                              &options->cls() != &nameValueMapClass() || !medium ||
                              &medium->cls() != &dataMediumClass())
                            return E_INVALIDARG;
                          const std::string path = utf8(medium->property("FileName"));
                          return path.empty() ? E_INVALIDARG : writeDwf(*document, *context, *options, path);
                        }}),
    };
  };
  static const autoClassS withInterface = make(true), plain = make(false);
  return addInInterface ? withInterface : plain;
}

// The class identifier of the translator add-in that opens SAT, DWG and SAB files.
constexpr const char* translatorAddInId = "{89162634-02B6-11D5-8E80-0010B541CD80}";

// The translator add-in: Open(medium, context, options, target out) makes a new part document
// whose bodies are those the medium's stub file names (the transient B-rep's kind of body).
const autoClassS& translatorAddInClass() {
  static const autoClassS cls{
      .name = "TranslatorAddIn",
      .members = cadauto::members(autoMemberS{
          idTranslatorOpen,
          u"Open",
          autoKindE::method,
          {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH, VT_BYREF | VT_DISPATCH},
          4,
          [](autoCallC& call) {
            autoObjectC* medium = objectArgument(call, 0);
            autoObjectC* context = objectArgument(call, 1);
            autoObjectC* options = objectArgument(call, 2);
            if (!medium || &medium->cls() != &dataMediumClass() || !context ||
                &context->cls() != &contextClass() || !options || &options->cls() != &nameValueMapClass())
              return E_INVALIDARG;
            // The new document goes into the application's own documents, where Close and quit
            // will find it.
            autoObjectC* documents = application() ? application()->child("documents") : nullptr;
            if (!documents) return E_UNEXPECTED;
            HRESULT status = E_FAIL;
            autoObjectC* document = newDocument(*documents, *kindOf(12290), "", status);
            if (!document) return status;
            std::string error;
            if (!invstandin::translateBodies(*document, utf8(medium->property("FileName")), error)) {
              std::fprintf(stderr, "inventor: %s\n", error.c_str());
              // The document was in the collection before its bodies were read, so a failure takes
              // it out again; the out argument is then left alone.
              documents->removeItem(document);
              return E_FAIL;
            }
            call.setOut(3, _variant_t(document->dispatch()));
            return S_OK;
          }}),
  };
  return cls;
}

const autoClassS& addInsClass() {
  static const autoClassS cls{
      .name = "AddIns",
      .members = cadauto::members(
          // ItemById(class identifier): the translator add-in of its identifier (without regard to
          // case), made at the first ask; another identifier DISP_E_BADINDEX.
          autoMemberS{idAddInById,
                      u"ItemById",
                      autoKindE::method,
                      {VT_BSTR},
                      1,
                      [](autoCallC& call) {
                        std::string id = utf8(call.argument(0));
                        // The constant is written in capitals, so the identifier asked for is
                        // raised to capitals before the comparison.
                        for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                        if (id != translatorAddInId) return DISP_E_BADINDEX;
                        // Kept as a named child and not as an item, so later calls give the same
                        // object and fillAddIns, which clears the items, does not remove it.
                        autoObjectC* translator = call.object().child("translator");
                        if (!translator)
                          translator = call.object().addChild("translator", translatorAddInClass());
                        call.setResult(translator);
                        return S_OK;
                      }}),
      .collection = cadauto::autoCollectionS{idCount, idItem, false},
  };
  return cls;
}

// Makes the application's add-ins those of the state.
void fillAddIns(autoObjectC& app) {
  // Removes all items and makes them anew from the state. An add-in that a client activated falls
  // back to the setting in the state, since Activate changes only the object, and an object a
  // client still holds is no longer one of the items.
  autoObjectC* addIns = app.child("addIns");
  while (addIns->count()) addIns->removeItem(addIns->item(1));
  for (const addInS& addIn : standin().addIns) {
    autoObjectC* made = addIns->addItem(addInClass(addIn.addInInterface));
    made->setProperty("Description", _variant_t(addIn.text.c_str()));
    made->setProperty("Activated", _variant_t(addIn.activated));
    made->setProperty("HasOptions", _variant_t(addIn.hasOptions));
  }
}

// ---- application ----

void revokeRunning() {
  // The watch is taken off first, so no look-up is reported for an entry that is about to go. The
  // cookie is cleared at the end, which makes a second call harmless.
  QuilComWatchRunningObjects(nullptr);
  if (standin().runningCookie) (void)RevokeActiveObject(standin().runningCookie, nullptr);
  standin().runningCookie = 0;
}

// The quit application has left the running object table; the program lets go of its hold.
void gone() {
  // Runs from quit when no look-ups are allowed and from lookedUp after the last one. In process
  // there is no hook and only the revocation happens. The program's hook runs before its hold on
  // the server process is released.
  revokeRunning();
  if (!programOnQuit) return;
  programOnQuit();
  if (programHeld && standin().goneAfter >= 0) {
    programHeld = false;
    CoReleaseServerProcess();
  }
}

// A look-up found an entry of this process: after quit, the last one allowed revokes it.
void lookedUp(DWORD cookie) {
  // With AFTER(2), quit sets lookupsLeft to 2; the first look-up leaves 1, the second leaves 0 and
  // calls gone. Entries other than the application's are not counted. The lock is recursive, so a
  // thread that holds it already can come through here.
  std::lock_guard<std::recursive_mutex> guard(control()->lock());
  standinS& s = standin();
  if (!s.quitting || cookie != s.runningCookie || s.lookupsLeft <= 0) return;
  if (--s.lookupsLeft == 0) gone();
}

// Quits the application: its documents close; it leaves the running object table at once, after
// the look-ups EXIT allows, or never.
void quit(autoObjectC& app) {
  // Removes the documents directly, from the last to the first, without the saving that Close
  // does, so unsaved changes are dropped.
  autoObjectC* documents = app.child("documents");
  while (documents->count()) documents->removeItem(documents->item(documents->count()));
  // An empty value and not a null object; the ActiveDocument getter turns it into a null object
  // for its caller.
  app.setProperty("Active", _variant_t());
  standinS& s = standin();
  // With EXIT(NEVER) the documents close but the application stays registered. A second quit also
  // ends here, so the countdown does not start again.
  if (s.goneAfter < 0 || s.quitting) return;
  s.quitting = true;
  s.lookupsLeft = s.goneAfter;
  if (s.lookupsLeft == 0) {
    gone();
  } else {
    // The program keeps serving without clients until the look-ups are done.
    if (programOnQuit && !programHeld) {
      programHeld = true;
      CoAddRefServerProcess();
    }
    // Set only when look-ups remain to be counted; revokeRunning takes it off again.
    QuilComWatchRunningObjects(lookedUp);
  }
}

const autoClassS& applicationClassDescription() {
  static const autoClassS cls{
      .name = "Application",
      .interfaces = {IID_Application},
      .members = cadauto::members(
          childGetter(idDocuments, u"Documents", "documents"), childGetter(idAddIns, u"AddIns", "addIns"),
          childGetter(idTransientObjects, u"TransientObjects", "transientObjects"),
          childGetter(idFileManager, u"FileManager", "fileManager"),
          childGetter(idTransientGeometry, u"TransientGeometry", "transientGeometry"),
          childGetter(idMeasureTools, u"MeasureTools", "measureTools"),
          childGetter(idTransientBRep, u"TransientBRep", "transientBRep"),
          childGetter(idActiveEnvironment, u"ActiveEnvironment", "environment"),
          invstandin::applicationEditObjectMember(),
          // The transient geometry, as the 2D build reads it.
          childGetter(0x3000137, u"GeometryFactory", "transientGeometry"),
          cadauto::bagProperty(idFlag132, u"Flag3000132", "Flag3000132", VT_BOOL),
          cadauto::bagProperty(idVisible, u"Visible", "Visible", VT_BOOL),
          cadauto::bagProperty(idSilentOperation, u"SilentOperation", "SilentOperation", VT_BOOL),
          // Ready: false for the polls the control sets, then true.
          autoMemberS{idReady,
                      u"Ready",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        // With READY(2) the first two reads answer false and the third true.
                        // Reading the property is what moves the countdown, so each read counts,
                        // whoever makes it.
                        const bool ready = standin().pollsLeft <= 0;
                        if (!ready) --standin().pollsLeft;
                        call.setResult(_variant_t(ready));
                        return S_OK;
                      }},
          autoMemberS{idQuit,
                      u"Quit",
                      autoKindE::method,
                      {},
                      0,
                      [](autoCallC& call) {
                        quit(call.object());
                        return S_OK;
                      }},
          autoMemberS{idActiveDocument,
                      u"ActiveDocument",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        // Active is empty after a quit and can be unset before the first document;
                        // both are answered as a null object, so the result is always of the type
                        // VT_DISPATCH.
                        const _variant_t active = call.object().property("Active");
                        call.setResult(
                            active.vt == VT_DISPATCH ? active : _variant_t(static_cast<IDispatch*>(nullptr)));
                        return S_OK;
                      }},
          // The status text: each put is kept for the control.
          autoMemberS{idStatusBarText,
                      u"StatusBarText",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        const auto& texts = standin().statusTexts;
                        call.setResult(_variant_t(texts.empty() ? "" : texts.back().c_str()));
                        return S_OK;
                      }},
          autoMemberS{idStatusBarText,
                      u"StatusBarText",
                      autoKindE::put,
                      {VT_BSTR},
                      1,
                      [](autoCallC& call) {
                        // Texts are added and not replaced: the getter gives the last one, the
                        // control table all of them in order.
                        standin().statusTexts.push_back(utf8(call.argument(0)));
                        return S_OK;
                      }}),
      .onCreate =
          [](autoObjectC& app) {
            // The keys must be those the child getters above use. Other functions also reach
            // documents, addIns and transientGeometry by these names without testing for null, so
            // they have to exist from creation on. fillAddIns comes last, since it needs addIns.
            app.addChild("documents", documentsClass());
            app.addChild("addIns", addInsClass());
            app.addChild("transientObjects", transientObjectsClass());
            app.addChild("fileManager", fileManagerClass());
            app.addChild("transientGeometry", transientGeometryClass());
            app.addChild("measureTools", invstandin::measureToolsClass());
            app.addChild("transientBRep", invstandin::transientBRepClass());
            app.addChild("environment", invstandin::environmentClass());
            app.setProperty("Visible", _variant_t(false));
            app.setProperty("SilentOperation", _variant_t(false));
            app.setProperty("Flag3000132", _variant_t(false));
            fillAddIns(app);
          },
  };
  return cls;
}

// The holder is allocated and not deleted, so no static destructor releases the application while
// the process ends.
autoRefC& runningApplication() {
  static autoRefC* held = new autoRefC;
  return *held;
}
// A plain pointer without a reference of its own; null before the first application is made and
// after the control table has stopped it.
autoObjectC* application() { return runningApplication().get(); }
size_t openDocuments() { return application() ? application()->child("documents")->count() : 0; }

// Puts the settings back to their defaults. The running application, its registration and its open
// documents stay; only its add-ins are rebuilt, from the list that is now empty.
void resetState() {
  standinS& s = standin();
  s.templateFolder = installedTemplates();
  // The number starts again only when no document is open, since a new "doc1" or "Part1" could
  // otherwise repeat the name of one still there.
  if (openDocuments() == 0) s.added = 0;
  s.readyAfter = s.pollsLeft = 0;
  s.goneAfter = 0;
  s.decimalComma = true;
  s.addIns.clear();
  s.statusTexts.clear();
  invstandin::clearThreadRows();
  invstandin::resetAssemblies();
  if (application()) fillAddIns(*application());
}

// The running application, made and registered as running when none runs (or the last quit).
win32::automationObjectC* makeApplication() {
  std::lock_guard<std::recursive_mutex> guard(control()->lock());
  standinS& s = standin();
  // A quit application may still be registered while look-ups are counted down, but a new creation
  // does not get it back.
  if (!application() || s.quitting) {
    autoRefC made = autoObjectC::create(control(), applicationClassDescription(), "app");
    if (!made) return nullptr;
    // Comes before the new registration, since the state has room for one cookie only and the old
    // one would be lost. The new object exists by now, so a failed creation leaves the old
    // application as it was.
    revokeRunning();
    s.quitting = false;
    s.pollsLeft = s.readyAfter;
    (void)RegisterActiveObject(made->dispatch(), applicationClass, ACTIVEOBJECT_STRONG, &s.runningCookie);
    // Replaces the reference to the old application, which then lives only as long as others hold
    // it.
    runningApplication() = made;
    // As a program, a running application keeps it serving without clients until it has quit.
    if (programOnQuit && !programHeld) {
      programHeld = true;
      CoAddRefServerProcess();
    }
  }
  // The caller gets a reference of its own and has to release it; startModule and the control
  // table do so at once, since they only want the application to run.
  application()->dispatch()->AddRef();
  return static_cast<win32::automationObjectC*>(application()->dispatch());
}

// Reads the control file when the system first reaches the module; an application runs from then
// when the file asks for one.
bool startModule() {
  // False when the control refuses to start, and the class factory then makes no object. The lock
  // is recursive, so makeApplication can take it again.
  std::lock_guard<std::recursive_mutex> guard(control()->lock());
  if (!control()->start()) return false;
  if (standin().runAtStart) {
    // Cleared before the application is made, so a later creation after a quit does not start one
    // on account of RUNNING again.
    standin().runAtStart = false;
    if (win32::automationObjectC* made = makeApplication()) made->Release();
  }
  return true;
}

void lockedCall(void (*what)()) {
  std::lock_guard<std::recursive_mutex> guard(control()->lock());
  what();
}

std::u16string memberName(const char* member) {
  std::u16string name;
  // Widens character by character, which suits the ASCII names of members; free text goes through
  // utf16Of instead. Null gives the empty name.
  for (const char* c = member ? member : ""; *c; ++c) name.push_back(static_cast<char16_t>(*c));
  return name;
}

// UTF-8 text as UTF-16 (null: empty).
std::u16string utf16Of(const char* text) {
  const _bstr_t converted(text ? text : "");
  return std::u16string(converted.GetBSTR() ? converted.GetBSTR() : u"", converted.length());
}

// Filled by position, so the order of the functions has to follow the fields of invControlS in
// invControl.h. The lambdas capture nothing and so convert to plain function pointers. Where a
// function answers with a status, 0 means success and 1 failure.
const invControlS controlTable = {
    [] { lockedCall([] { control()->reset(); }); },
    [](int32_t running) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      if (running) {
        // An application that has quit counts as none, so a new one is made; asking for a running
        // one while one runs changes nothing.
        if (!application() || standin().quitting)
          if (win32::automationObjectC* made = makeApplication()) made->Release();
      } else if (application()) {
        // quit alone can leave the application registered, while look-ups remain or with NEVER.
        // Here it is revoked in any case and the reference dropped, so application() is null
        // afterwards.
        quit(*application());
        revokeRunning();
        runningApplication() = autoRefC();
      }
    },
    [](int32_t polls) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      // Sets the countdown as well as the setting, so it acts on an application that runs already.
      // A negative number counts as 0.
      standin().readyAfter = standin().pollsLeft = polls < 0 ? 0 : polls;
    },
    [](int32_t lookups) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      // Every negative number becomes -1, the value for an application that does not go.
      standin().goneAfter = lookups < 0 ? -1 : lookups;
    },
    [](const char* folder) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      standin().templateFolder = folder ? folder : "";
    },
    [](const char* text, int32_t addInInterface, int32_t activated, int32_t hasOptions) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      standin().addIns.push_back({text ? text : "", addInInterface != 0, activated != 0, hasOptions != 0});
      // A running application shows the new add-in at once; without one it waits in the state for
      // the next.
      if (application()) fillAddIns(*application());
    },
    [](const char* className, const char* member, int32_t call, int32_t status) {
      // A rule names the class, the member and the call it applies to, here with the status the
      // call fails with. Null texts become empty ones.
      control()->addRule({.className = className ? className : "",
                          .member = memberName(member),
                          .call = call,
                          .action = cadauto::autoRuleS::fail,
                          .status = status});
    },
    [](const char* className, const char* member, int32_t call) {
      control()->addRule({.className = className ? className : "",
                          .member = memberName(member),
                          .call = call,
                          .action = cadauto::autoRuleS::nullResult});
    },
    [](int32_t on) { control()->setJournalOn(on != 0); },
    [](const char* className, const char* member) {
      control()->addJournalFilter(className ? className : "", memberName(member));
    },
    [](const char* path) -> int32_t {
      std::string error;
      if (control()->writeJournal(path ? path : "", error)) return 0;
      std::fprintf(stderr, "inventor: %s\n", error.c_str());
      return 1;
    },
    [](int32_t comma) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      standin().decimalComma = comma != 0;
    },
    [](char* buffer, int32_t size) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      // The answer is the size needed with the closing zero, whatever was copied, so a caller can
      // ask with a null buffer first. The texts "Open" and "Done" make 10 characters with their
      // line ends and the answer 11; a buffer of 5 receives "Open" and the zero.
      std::string all;
      for (const std::string& text : standin().statusTexts) all += text + "\n";
      if (buffer && size > 0) {
        const size_t copied = std::min(all.size(), static_cast<size_t>(size - 1));
        all.copy(buffer, copied);
        buffer[copied] = 0;
      }
      return static_cast<int32_t>(all.size() + 1);
    },
    []() -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      return static_cast<int32_t>(openDocuments());
    },
    [](const char* sheet, const char* designation, const char* threadClass) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      invstandin::addThreadRow(sheet ? sheet : "", designation ? designation : "",
                               threadClass ? threadClass : "");
    },
    [](int32_t type) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      invstandin::refuseComputeType(type);
    },
    [](const char* feature, const double* numbers, int32_t count) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      // Needs a running application, since the feature is looked for in its open documents. count
      // is checked before it is used as the length of the array.
      if (!application() || !feature || !numbers || count < 0) return 1;
      return invstandin::attachFace(*application()->child("documents"), feature,
                                    std::vector<double>(numbers, numbers + count))
                 ? 0
                 : 1;
    },
    [](const char* className, const char* member, int32_t call, int32_t status, const char* description,
       const char* source) {
      control()->addRule({.className = className ? className : "",
                          .member = memberName(member),
                          .call = call,
                          .action = cadauto::autoRuleS::fail,
                          .status = status,
                          .description = utf16Of(description),
                          .source = utf16Of(source)});
    },
    [](int32_t version) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      return invstandin::setPlayedVersion(version) ? 0 : 1;
    },
    [](const char* kind, int32_t call, int32_t occurrence, const double* cells) -> int32_t {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      return kind && invstandin::addMotion(kind, call, occurrence, cells) ? 0 : 1;
    },
    [](const char* folder) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      control()->setRoot(folder ? folder : "");
    },
    [](const char* member) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      invstandin::refuseHoleAdd(utf16Of(member));
    },
    [](const char* className) {
      std::lock_guard<std::recursive_mutex> guard(control()->lock());
      invstandin::makeProxiesBare(className ? className : "");
    },
};

}  // namespace

// ---- for the assemblies and family tables (invAssembly.h) ----

namespace invstandin {

// Gives the pointer without adding a reference, and null when no application runs.
autoObjectC* standinApplication() { return application(); }

const autoClassS* savedDocumentClass(const std::string& path) {
  // Opens no document: only the root element of the file is read to tell the kind. Null when the
  // file is not a saved document.
  const kindS* kind = savedKind(path);
  return kind ? &documentClass(kind->type) : nullptr;
}

bool readSavedDocument(autoObjectC& document, const std::string& path, std::string& error) {
  return readDocumentFile(document, path, error);
}

autoObjectC* openSavedDocument(const std::string& path, std::string& error) {
  autoObjectC* app = application();
  if (!app) {
    error = "no application runs";
    return nullptr;
  }
  // Opened for the caller, not made the active document.
  const _variant_t active = app->property("Active");
  autoObjectC* document = openFile(*app->child("documents"), path);
  app->setProperty("Active", active);
  if (!document) error = path + ": cannot be opened";
  return document;
}

autoObjectC* newMatrix(const std::vector<double>& cells) {
  autoObjectC* app = application();
  // Needs all 16 cells and a running application, whose transient geometry holds the new matrix as
  // an item.
  if (!app || cells.size() != 16) return nullptr;
  autoObjectC* matrix = app->child("transientGeometry")->addItem(matrixClass());
  // The cells come row by row: row 2, column 3 is cells[6], from (2 - 1) * 4 + 3 - 1. matrixCells
  // gives them in the same order, so its result can be passed back here.
  for (long row = 1; row <= 4; ++row)
    for (long column = 1; column <= 4; ++column)
      matrix->setProperty(cellKey(row, column),
                          _variant_t(cells[static_cast<size_t>((row - 1) * 4 + column - 1)]));
  return matrix;
}

bool matrixCells(autoObjectC& matrix, std::vector<double>& cells) {
  // An object of another class is refused before cells is cleared, so the caller's list then stays
  // as it was.
  if (&matrix.cls() != &matrixClass()) return false;
  cells.clear();
  for (long row = 1; row <= 4; ++row)
    for (long column = 1; column <= 4; ++column) {
      const _variant_t cell = matrix.property(cellKey(row, column));
      cells.push_back(cell.vt == VT_R8 ? cell.dblVal : 0.0);
    }
  return true;
}

}  // namespace invstandin

INV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The module serves one class; its identifier is the one the program passes as well.
  if (!IsEqualCLSID(clsid, applicationClass)) return CLASS_E_CLASSNOTAVAILABLE;
  // A refused control file makes no object.
  win32::automationFactoryC* factory = win32::automationFactoryC::create(
      []() -> win32::automationObjectC* { return startModule() ? makeApplication() : nullptr; });
  // A successful query takes a reference of its own for the caller, so the one from create is
  // released in either case. When the interface is refused, that release gives up the last
  // reference held here. The control file is not read yet; that happens when the factory makes an
  // object.
  const HRESULT answer = factory->QueryInterface(iid, object);
  factory->Release();
  return answer;
}

// The control is built before the table is handed out, so its functions find it ready. The table
// is static and belongs to the module, so the caller must not free it.
INV_EXPORT const invControlS* quilInventorControl() {
  (void)module();
  return &controlTable;
}

// For the program: called once its application has quit and left the running object table (null:
// no one).
INV_EXPORT void quilInventorOnQuit(void (*onQuit)()) {
  // The exported name is the text the program passes to serveStandinProgram. The hook also marks
  // that the module runs in the program: EXIT, makeApplication and quit take a hold on the server
  // process only when it is set, so it has to be set before the first application is made.
  std::lock_guard<std::recursive_mutex> guard(control()->lock());
  programOnQuit = onQuit;
}
