// What the SolidWorks stand-in answers about an open document for a native check-in: its units,
// a bitmap of its view and copies by extension, its configurations and their parameters, the
// display dimensions of its features and the custom property managers of its configurations;
// and the application's activating and closing of a document by path. The
// members are listed in MEMBERS.md.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "cad/automation/autoValue.h"
#include "cad/automation/autoViewFiles.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"
#include "swInterfaces.h"

namespace swstandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

// The array of 16-bit integers a unit query answers: the document's units (default 0, 0).
_variant_t unitArray(const autoObjectC& document, const char* key) {
  // `held` is this function's own copy of the property, so the array pointer read from it stays
  // valid until the values are gathered.
  const _variant_t held = document.property(key);
  std::vector<_variant_t> values;
  // The test is on the VT_ARRAY bit alone, so an array of any element type passes and its type is
  // asked for below. Anything else falls through to the default pair.
  if ((held.vt & VT_ARRAY) && held.parray) {
    VARTYPE type = VT_EMPTY;
    (void)SafeArrayGetVartype(held.parray, &type);
    // The start values describe an empty range: if a bounds call leaves them untouched, the loop
    // runs zero times. The upper bound is inclusive and the lower one need not be 0; bounds 1 and
    // 2 give the two elements k = 1 and k = 2.
    LONG low = 0, high = -1;
    (void)SafeArrayGetLBound(held.parray, 1, &low);
    (void)SafeArrayGetUBound(held.parray, 1, &high);
    for (LONG k = low; k <= high; ++k) {
      _variant_t item;
      // SafeArrayGetElement copies a whole VARIANT, tag included, only for an array of VARIANTs.
      // For other element types it writes the bare value, which needs its tag added by hand.
      if (type == VT_VARIANT) {
        (void)SafeArrayGetElement(held.parray, &k, &item);
      } else {
        VARIANT raw;
        VariantInit(&raw);
        // The members of the VARIANT union start at the same address, so writing at llVal serves
        // 2, 4 and 8 byte elements alike. The tag is set only after a successful read; a failed
        // one stays VT_EMPTY, which converts to 0 below.
        if (SUCCEEDED(SafeArrayGetElement(held.parray, &k, &raw.llVal))) raw.vt = type;
        item = raw;
      }
      // Elements are brought to VT_I4 whatever their stored type. One with no integer value, such
      // as the text "abc", is dropped, so later elements move up a place.
      if (SUCCEEDED(VariantChangeType(&item, &item, 0, VT_I4))) values.push_back(item);
    }
  }
  // The pair stands in only when no element was usable. A held array with a single usable element
  // is answered with that one and is not padded to two.
  if (values.empty()) values = {_variant_t(0L), _variant_t(0L)};
  return cadauto::arrayOf(VT_I2, values);
}

// The order of the texts is kept, which matters because callers answer names and values as
// separate arrays paired by index. An empty list is a normal input: it is how the parameter source
// below answers "no parameters".
_variant_t textArray(const std::vector<std::u16string>& texts) {
  std::vector<_variant_t> values;
  for (const std::u16string& item : texts) values.emplace_back(item.c_str());
  return cadauto::arrayOf(VT_BSTR, values);
}

// The file a save writes keeps the access of the file that was there (a name reserved for the
// caller, readable by its owner only, stays so).
void keepMode(const std::string& path, bool existed, mode_t mode) {
  // For a new file the caller's stat buffer is still all zero, so without this test the chmod
  // would take every permission from the file just written. A failed chmod is ignored and does not
  // change what the save answers.
  if (existed) (void)::chmod(path.c_str(), mode);
}

// The faces of the fixture solids of the document's bodies, for its STL copy.
std::vector<cadauto::faceS> documentFaces(autoObjectC& document) {
  std::vector<cadauto::faceS> faces;
  // The faces of all bodies go into one flat list in collection order, so the body a face came
  // from is not kept. A face without a Surface property adds nothing.
  for (autoObjectC* body : itemsOf(document.child("bodies")))
    for (autoObjectC* face : itemsOf(body->child("faces")))
      if (face->hasProperty("Surface"))
        faces.push_back(cadauto::faceOf(cadauto::doublesOf(face->property("Surface"))));
  return faces;
}

// The extension must be given in lower case, since only the path's letters are folded. For
// "PART.STL" and ".stl" the comparison starts at index 8 - 4 = 4 and matches.
bool endsWith(const std::string& path, const std::string& extension) {
  // Without this test the unsigned subtraction below would wrap for a path shorter than the
  // extension and index far outside the string.
  if (path.size() < extension.size()) return false;
  for (size_t k = 0; k < extension.size(); ++k) {
    const char c = path[path.size() - extension.size() + k];
    // Only A to Z are folded, by arithmetic and not by locale, so the bytes of non-ASCII
    // characters are compared as they are.
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != extension[k]) return false;
  }
  return true;
}

// A copy of the document by the path's extension: ".stl" the ASCII STL of its fixture solids,
// ".sat" and ".step" a tagged text file naming the document; false for any other.
bool saveCopy(autoObjectC& document, const std::string& path) {
  // The writers want somewhere to put an error text, but it goes no further than this function:
  // the caller learns only true or false. With an extension not listed here no file is touched.
  std::string error;
  const std::string title = cadauto::valueText(document.property("Title"));
  if (endsWith(path, ".stl")) return cadauto::writeStl(path, title, documentFaces(document), error);
  if (endsWith(path, ".sat")) return cadauto::writeFileWhole(path, "SAT " + title + "\n", error);
  if (endsWith(path, ".step")) return cadauto::writeFileWhole(path, "STEP " + title + "\n", error);
  return false;
}

// The class is built on the first call and the same object is returned from then on, so its
// address is stable for whatever refers to it.
const autoClassS& configurationParamSourceClass() {
  static const autoClassS cls{
      .name = "SwConfigurationParamSource",
      .interfaces = {ISwConfigurationParamSource::iid},
      .members = cadauto::members(
          slotMember(ISwConfigurationParamSource::iid, u"GetConfigurationParams",
                     {VT_BSTR, VT_BYREF | VT_VARIANT, VT_BYREF | VT_VARIANT}, 1,
                     [](autoCallC& call) {
                       autoObjectC* document = documentOf(&call.object());
                       autoObjectC* configuration =
                           document ? configurationNamed(*document, text(call.argument(0))) : nullptr;
                       // Yields the held value only if it is an array of BSTR, otherwise an empty
                       // one. Both out arguments therefore get an array even for an unknown
                       // configuration, and the boolean result is what tells that case from a
                       // configuration without parameters.
                       const auto or_empty = [&](const char* key) {
                         const _variant_t held = configuration ? configuration->property(key) : _variant_t();
                         return held.vt == (VT_ARRAY | VT_BSTR) ? held : textArray({});
                       };
                       call.setOut(1, or_empty("ParameterNames"));
                       call.setOut(2, or_empty("ParameterValues"));
                       call.setResult(_variant_t(configuration != nullptr));
                       return S_OK;
                     })),
      .onCreate = [](autoObjectC& manager) { cadauto::attachView<SwConfigurationParamSourceViewC>(manager); },
  };
  return cls;
}

const autoClassS& propertyManagerClass() {
  static const autoClassS cls{
      .name = "SwCustomPropertyManager",
      .interfaces = {ISwCustomPropertyManager::iid},
      .members = cadauto::members(
          slotMember(ISwCustomPropertyManager::iid, u"GetAll",
                     {VT_BYREF | VT_VARIANT, VT_BYREF | VT_VARIANT, VT_BYREF | VT_VARIANT}, 0,
                     [](autoCallC& call) {
                       // A document without any custom property answers -1; one with properties answers the
                       // configuration name's (0 for none of that name).
                       autoObjectC* document = documentOf(&call.object());
                       // This holds the properties of every configuration, not just this
                       // manager's, because the -1 answer depends on the whole document.
                       const std::vector<autoObjectC*> all =
                           itemsOf(document ? document->child("customProperties") : nullptr);
                       // The name was stored on the manager by CustomPropertyManager when it was
                       // handed out; it is the only thing that tells one manager from another
                       // here.
                       const std::u16string configuration = text(call.object().property("Configuration"));
                       std::vector<std::u16string> names, values;
                       std::vector<_variant_t> types;
                       // The three lists grow together, so index k in each out array belongs to
                       // the same property.
                       for (autoObjectC* property : all)
                         if (text(property->property("Configuration")) == configuration) {
                           names.push_back(text(property->property("Name")));
                           values.push_back(text(property->property("Value")));
                           types.push_back(property->property("Type"));
                         }
                       call.setOut(0, textArray(names));
                       call.setOut(1, cadauto::arrayOf(VT_I4, types));
                       call.setOut(2, textArray(values));
                       // With three properties, two for "A" and one for "B", the manager for "A"
                       // answers 2, for "B" 1 and for "C" 0. With no properties in the document
                       // each of them answers -1.
                       call.setResult(_variant_t(all.empty() ? -1L : static_cast<long>(names.size())));
                       return S_OK;
                     })),
      .onCreate = [](autoObjectC& manager) { cadauto::attachView<SwCustomPropertyManagerViewC>(manager); },
  };
  return cls;
}
const autoClassS& propertyManagersClass() {
  static const autoClassS cls{.name = "SwCustomPropertyManagers"};
  return cls;
}

// A plain container without interfaces or members. The identity of a feature's container is what
// GetNextDisplayDimension checks to tell whether a dimension belongs to that feature.
const autoClassS& dimensionsClass() {
  static const autoClassS cls{.name = "SwDisplayDimensions"};
  return cls;
}

}  // namespace

// One object plays both the display dimension and the dimension behind it, which is why the class
// lists two interfaces and attaches a view for each.
const autoClassS& dimensionClass() {
  // Makes a member without arguments that answers the property under `key`. The lambda keeps only
  // the pointer, so `key` must outlive the class; a string literal does.
  const auto bag = [](const IID& iid, std::u16string_view method, const char* key) {
    return slotMember(iid, method, {}, 0, [key](autoCallC& call) {
      call.setResult(call.object().property(key));
      return S_OK;
    });
  };
  static const autoClassS cls{
      .name = "SwDisplayDimension",
      .interfaces = {ISwDisplayDimension::iid, ISwDimension::iid},
      .members = cadauto::members(slotMember(ISwDisplayDimension::iid, u"GetDimension", {}, 0,
                                             [](autoCallC& call) {
                                               // Answering the object itself means a value set
                                               // through the dimension is the one read back later
                                               // through any display dimension call that leads to
                                               // it.
                                               call.setResult(&call.object());
                                               return S_OK;
                                             }),
                                  bag(ISwDimension::iid, u"GetFullName", "FullName"),
                                  slotMember(ISwDimension::iid, u"GetSystemValue", {}, 0,
                                             [](autoCallC& call) {
                                               // The conversion works on a copy, so the stored
                                               // property keeps its type. An integer 2 is answered
                                               // as 2.0, and a VT_EMPTY value as 0.0.
                                               _variant_t value = call.object().property("Value");
                                               if (value.vt != VT_R8) value.ChangeType(VT_R8);
                                               call.setResult(value);
                                               return S_OK;
                                             }),
                                  slotMember(ISwDimension::iid, u"GetDimensionType", {}, 0,
                                             [](autoCallC& call) {
                                               const _variant_t type = call.object().property("Type");
                                               // A type that is not stored as VT_I4 is answered as
                                               // 2.
                                               call.setResult(_variant_t(type.vt == VT_I4 ? type.lVal : 2L));
                                               return S_OK;
                                             }),
                                  dimensionValueMember()),
      .onCreate =
          [](autoObjectC& dimension) {
            cadauto::attachView<SwDisplayDimensionViewC>(dimension);
            cadauto::attachView<SwDimensionViewC>(dimension);
          },
      .schema = {"SWDIMENSION",
                 {{autoFieldS::property, "NAME", "FullName"},
                  {autoFieldS::property, "VALUE", "Value"},
                  {autoFieldS::property, "TYPE", "Type"}}},
  };
  return cls;
}

// Has to run for a feature before its display dimensions are asked for, because
// GetFirstDisplayDimension uses this child without testing it for null.
void makeDimensions(autoObjectC& feature) { feature.addChild("dimensions", dimensionsClass()); }

std::vector<autoFieldS> checkinDocumentFields() {
  // The property names must match those the members read. "Preference51" is the key
  // GetDocumentPreferenceInteger builds for argument 51, so ANGLEDISPLAY in the form becomes the
  // answer to that preference.
  return {{.kind = autoFieldS::property, .key = "LENGTHUNITS", .name = "LengthUnits", .optional = true},
          {.kind = autoFieldS::property, .key = "ANGLEUNITS", .name = "AngleUnits", .optional = true},
          {.kind = autoFieldS::property, .key = "ANGLEDISPLAY", .name = "Preference51", .optional = true}};
}

std::vector<autoFieldS> configurationParameterFields() {
  // The two arrays are paired by index. GetConfigurationParams answers them and setParameters
  // rewrites both together, so a change to one name here has to be made there too.
  return {{.kind = autoFieldS::property, .key = "PARAMNAMES", .name = "ParameterNames", .optional = true},
          {.kind = autoFieldS::property, .key = "PARAMVALUES", .name = "ParameterValues", .optional = true}};
}

autoFieldS featureDimensionsField() {
  // The collection name is the child that makeDimensions adds and the display dimension members
  // walk.
  return {.kind = autoFieldS::collection,
          .key = "DIMENSIONS",
          .name = "dimensions",
          .itemClass = &dimensionClass(),
          .optional = true};
}

std::vector<autoMemberS> checkinDocumentMembers() {
  const IID& doc = ISwModelDoc::iid;
  return cadauto::members(
      slotMember(doc, u"GetLengthUnits", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(unitArray(call.object(), "LengthUnits"));
                   return S_OK;
                 }),
      slotMember(doc, u"GetAngleUnits", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(unitArray(call.object(), "AngleUnits"));
                   return S_OK;
                 }),
      // A 24-bit bitmap of the size, one colour.
      slotMember(doc, u"SaveBitmap", {VT_BSTR, VT_I4, VT_I4}, 3,
                 [](autoCallC& call) {
                   const std::string path = cadauto::valueText(call.argument(0));
                   struct stat before {};
                   // Has to be asked before the write, since afterwards the file would be there
                   // either way and its earlier mode could be lost.
                   const bool existed = ::stat(path.c_str(), &before) == 0;
                   std::string error;
                   const bool saved = cadauto::writeBitmap(
                       path,
                       cadauto::bitmapS::filled(call.argument(1).lVal, call.argument(2).lVal, 24, 200, 200,
                                                210),
                       error);
                   // The mask drops the file type bits and keeps the permission bits: 0100600
                   // becomes 0600.
                   keepMode(path, existed, before.st_mode & 07777);
                   call.setResult(_variant_t(saved));
                   return S_OK;
                 }),
      slotMember(doc, u"SaveCopyAs", {VT_BSTR, VT_I4}, 2,
                 [](autoCallC& call) {
                   // The integer argument is not read; the extension of the path alone decides the
                   // format.
                   const std::string path = cadauto::valueText(call.argument(0));
                   struct stat before {};
                   const bool existed = ::stat(path.c_str(), &before) == 0;
                   const bool saved = saveCopy(call.object(), path);
                   keepMode(path, existed, before.st_mode & 07777);
                   call.setResult(_variant_t(saved));
                   return S_OK;
                 }),
      slotMember(doc, u"GetConfigurationCount", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(
                       _variant_t(static_cast<long>(itemsOf(call.object().child("configurations")).size())));
                   return S_OK;
                 }),
      slotMember(doc, u"GetConfigurationNames", {}, 0,
                 [](autoCallC& call) {
                   std::vector<std::u16string> names;
                   for (autoObjectC* configuration : itemsOf(call.object().child("configurations")))
                     names.push_back(text(configuration->property("Name")));
                   call.setResult(textArray(names));
                   return S_OK;
                 }),
      // The configurations' parameter source, one per document (child "configurationParamSource").
      slotMember(doc, u"ConfigurationParamSource", {}, 0,
                 [](autoCallC& call) {
                   autoObjectC& document = call.object();
                   // The source is made at the first request and reused, so repeated calls answer
                   // the same object.
                   autoObjectC* held = document.child("configurationParamSource");
                   call.setResult(
                       held ? held
                            : document.addChild("configurationParamSource", configurationParamSourceClass()));
                   return S_OK;
                 }),
      slotMember(doc, u"GetDocumentPreferenceInteger", {VT_I4}, 1, [](autoCallC& call) {
        // The key is the word followed by the number, so argument 51 reads "Preference51". A
        // preference not held as VT_I4 is answered as 0.
        const _variant_t value = call.object().property("Preference" + std::to_string(call.argument(0).lVal));
        call.setResult(_variant_t(value.vt == VT_I4 ? value.lVal : 0L));
        return S_OK;
      }));
}

autoMemberS propertyManagerMember() {
  return slotMember(ISwModelDocExtension::iid, u"CustomPropertyManager", {VT_BSTR}, 1, [](autoCallC& call) {
    autoObjectC& extension = call.object();
    autoObjectC* managers = extension.child("propertyManagers");
    if (!managers) managers = extension.addChild("propertyManagers", propertyManagersClass());
    // Each call adds a new manager, even for a name asked before. Two managers of one name answer
    // alike, because GetAll reads the document's properties and the manager holds just the name.
    autoObjectC* manager = managers->addItem(propertyManagerClass());
    manager->setProperty("Configuration", _variant_t(text(call.argument(0)).c_str()));
    call.setResult(manager);
    return S_OK;
  });
}

std::vector<autoMemberS> dimensions() {
  return cadauto::members(
      slotMember(ISwFeature::iid, u"GetFirstDisplayDimension", {}, 0,
                 [](autoCallC& call) {
                   // Items are counted from 1, so this is the first dimension.
                   call.setResult(call.object().child("dimensions")->item(1));
                   return S_OK;
                 }),
      // The display dimension after the given one among the feature's; the
      // null object after the last and for one that is not the feature's.
      slotMember(ISwFeature::iid, u"GetNextDisplayDimension", {VT_DISPATCH}, 1, [](autoCallC& call) {
        autoObjectC* current = objectOf(call.argument(0));
        autoObjectC* next = nullptr;
        // `current` is tested first because the argument may hold no object. The parent comparison
        // is by identity, so a dimension of another feature, which sits in a different container,
        // ends the walk.
        if (current && current->parent() == call.object().child("dimensions")) next = nextItem(*current);
        call.setResult(next);
        return S_OK;
      }));
}

std::vector<autoMemberS> documentPathMembers() {
  const IID& app = ISwApplication::iid;
  // Finds the first open document whose Path equals the given text exactly, with no folding of
  // case or separators. An empty path matches nothing, so documents without a path are not found
  // by it. The members capture this lambda by value because they outlive the function.
  const auto openAt = [](autoObjectC& application, const VARIANT& path) -> autoObjectC* {
    for (autoObjectC* document : itemsOf(application.child("documents")))
      if (!text(path).empty() && text(document->property("Path")) == text(path)) return document;
    return nullptr;
  };
  return cadauto::members(
      // The document last made active by path while it is open, else the first open document.
      slotMember(app, u"ActiveDoc", {}, 0,
                 [openAt](autoCallC& call) {
                   // The application remembers a path, not a pointer, so closing the active
                   // document leaves nothing dangling. With A and B open and B activated this
                   // answers B; once B is closed its path matches nothing and A, now first, is
                   // answered.
                   autoObjectC* document = openAt(call.object(), call.object().property("ActiveDocument"));
                   call.setResult(document ? document : call.object().child("documents")->item(1));
                   return S_OK;
                 }),
      slotMember(app, u"ActivateDocument", {VT_BSTR}, 1,
                 [openAt](autoCallC& call) {
                   autoObjectC* document = openAt(call.object(), call.argument(0));
                   // The path is stored only when a document was found, so a failed activation
                   // answers null and leaves the earlier active document in place.
                   if (document) call.object().setProperty("ActiveDocument", call.argument(0));
                   call.setResult(document);
                   return S_OK;
                 }),
      slotMember(app, u"CloseDocument", {VT_BSTR}, 1, [openAt](autoCallC& call) {
        // A path that is not open changes nothing and still returns S_OK, so the caller cannot
        // tell the two cases apart. The remembered active path is left as it is; ActiveDoc copes
        // with that.
        if (autoObjectC* document = openAt(call.object(), call.argument(0)))
          (void)call.object().child("documents")->removeItem(document);
        return S_OK;
      }));
}

}  // namespace swstandin
