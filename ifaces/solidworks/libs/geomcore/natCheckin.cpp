/*
 * Turns an open SolidWorks document into a neutral check-in record: files, previews, units,
 * variables, configurations and, for an assembly, its member documents. The constructor saves and
 * changes application preferences, and the destructor puts them back, so the object must live
 * through the whole check-in. start chooses the part or the assembly path; assemblies open,
 * describe and close each member not yet described, recursing into sub-assemblies. getUnitBases
 * must run first for each document, because entries and dimension variables take the units it
 * leaves in the object. is2007_ selects between two forms of entry, previews and configuration
 * table.
 */
#include "solidworks/natCheckin.h"

#include <numbers>
#include <utility>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadSystem/mzCLocaleScope.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "solidworks/swDimensionWalk.h"
#include "solidworks/swGeometry.h"
#include "solidworks/swReleaseYear.h"

namespace {

using swcom::call;
using swcom::swPtrC;
using swcom::textsOf;

// Element 0 of an array of 16-bit integers (or of other integers), -1 for none.
long firstOf(const VARIANT& array) {
  // Only a one-dimensional array is read, because SafeArrayGetElement is handed a single index
  // below.
  if (!(array.vt & VT_ARRAY) || !array.parray || SafeArrayGetDim(array.parray) != 1) return -1;
  LONG low = 0, high = -1;
  (void)SafeArrayGetLBound(array.parray, 1, &low);
  (void)SafeArrayGetUBound(array.parray, 1, &high);
  if (high < low) return -1;
  VARTYPE type = VT_EMPTY;
  (void)SafeArrayGetVartype(array.parray, &type);
  _variant_t item;
  if (type == VT_VARIANT) {
    if (FAILED(SafeArrayGetElement(array.parray, &low, &item))) return -1;
  } else {
    // The element is read straight into the VARIANT's value union, whose members share one
    // address, and vt is set afterwards to say which of them is valid. llVal offers room for an
    // integer of up to eight bytes.
    VARIANT raw;
    VariantInit(&raw);
    if (FAILED(SafeArrayGetElement(array.parray, &low, &raw.llVal))) return -1;
    raw.vt = type;
    item = raw;
  }
  // Brings each integer width to one type: an array of 16-bit integers beginning with 3 gives 3 as
  // a LONG. What cannot be converted answers -1, which matches none of the unit cases.
  if (FAILED(VariantChangeType(&item, &item, 0, VT_I4))) return -1;
  return item.lVal;
}

mzComStringC pathOf(ISwModelDoc* document) {
  // The string comes back owned by the caller; _bstr_t with false takes it over and frees it after
  // the text has been copied.
  BSTR path = nullptr;
  (void)call(document, &ISwModelDoc::GetPathName, &path);
  return mzComStringC(_bstr_t(path, false));
}

LONG typeOf(ISwModelDoc* document) {
  // 0 stays when the call writes nothing, and start then takes neither the part nor the assembly
  // path.
  LONG type = 0;
  (void)call(document, &ISwModelDoc::GetType, &type);
  return type;
}

// The method pointer lets length and angle units share one reading, since both answer with an
// array whose first element is the unit.
long unitOf(ISwModelDoc* document, HRESULT (ISwModelDoc::*units)(VARIANT*)) {
  _variant_t answer;
  (void)call(document, units, &answer);
  return firstOf(answer);
}

// Appends a text to a file list of the entry (created when missing).
template <class List>
void appendTo(const pShellDocBaseC& entry, const mzComStringC& text) {
  (void)entry.getChildView<List>().appendAttr(metaNewStringNode(text));
}

// With hidden left at -1 the attribute is not written at all, while 0 writes it explicitly; custom
// properties and summary fields use the latter.
void describe(const pShellVarDescSetBaseC& descriptions, const mzComStringC& name, const char* type,
              int32_t hidden = -1) {
  const pShellVarDescC description = descriptions.addItem();
  description.setVarName(name);
  description.setVarType(mzComStringC(type));
  if (hidden >= 0) description.setVarHidden(hidden);
}

// A value entry: VARNAME before VARVALUE, or VARVALUE first.
void value(const pShellVarValueSetBaseC& values, const mzComStringC& name, const mzComStringC& text,
           bool valueFirst = false) {
  appendVarValue(values, name, text, valueFirst);
}

// Searching backwards from position 0 can match only there, so "$A" is true, "A$" and an empty
// name false.
bool startsWithDollar(const mzComStringC& name) { return name.toStdString().rfind('$', 0) == 0; }

// Built once, at the first call, and handed out by reference, so the name is written the same in
// descriptions, values and variants.
const mzComStringC& identificationNumber() {
  static const mzComStringC name("IDNR");
  return name;
}

void describeIdentificationNumber(const pShellVarDescSetBaseC& descriptions) {
  const pShellVarDescC description = descriptions.addItem();
  description.setVarName(identificationNumber());
  description.setVarType(mzComStringC("T"));
  description.setVarDesc(mzComStringC("Identification number"));
}

// The variable table's column descriptions: IDNR, then each name not beginning with "$".
void describeColumns(const pShellVarDescSetBaseC& descriptions, const std::vector<mzComStringC>& names) {
  describeIdentificationNumber(descriptions);
  for (const mzComStringC& name : names)
    if (!startsWithDollar(name)) describe(descriptions, name, "T");
}

// The configuration parameter source of a document and its configurations' names in the order
// SolidWorks gives them.
struct configurationsS {
  swPtrC<ISwConfigurationParamSource> source;
  // The position in this list decides the table line, and the first or second position also
  // decides when the columns are described.
  std::vector<mzComStringC> names;
};

configurationsS configurationsOf(ISwModelDoc* document) {
  configurationsS found;
  ISwConfigurationParamSource* source = nullptr;
  (void)call(document, &ISwModelDoc::ConfigurationParamSource, &source);
  found.source = swPtrC<ISwConfigurationParamSource>(source);
  _variant_t names;
  (void)call(document, &ISwModelDoc::GetConfigurationNames, &names);
  found.names = textsOf(names);
  return found;
}

// One configuration's parameter names and values.
void parametersOf(const configurationsS& configurations, const mzComStringC& configuration,
                  std::vector<mzComStringC>& names, std::vector<mzComStringC>& values) {
  _variant_t namesAnswer, texts;
  VARIANT_BOOL found = VARIANT_FALSE;
  (void)call(configurations.source, &ISwConfigurationParamSource::GetConfigurationParams,
             configuration.toBSTR().GetBSTR(), &namesAnswer, &texts, &found);
  // The two lists may differ in length, so whoever pairs them by index must check both.
  names = textsOf(namesAnswer);
  values = textsOf(texts);
}

// A table line's IDNR (the configuration's name) and parameters not beginning with "$".
void lineValues(const pShellVarTabLineC& line, const mzComStringC& configuration,
                const std::vector<mzComStringC>& names, const std::vector<mzComStringC>& values) {
  // The configuration's name goes first as the line's identification. A name without a value gets
  // an empty text: with three names and two values the third is entered empty.
  value(line, identificationNumber(), configuration);
  for (size_t p = 0; p < names.size(); ++p)
    if (!startsWithDollar(names[p])) value(line, names[p], p < values.size() ? values[p] : mzComStringC());
}

// The position is the field number passed to GetSummaryInfo, so an entry moved or inserted would
// put one field's text under another's name.
constexpr const char* summaryFields[10] = {"Title",   "Subject",    "Author",   "Keywords",    "Comment",
                                           "SavedBy", "CreateDate", "SaveDate", "CreateDate2", "SaveDate2"};

template <class Step>
void restoreStep(const char* what, Step&& step) noexcept {
  // Runs in a destructor and while another exception is being handled, where a second one must not
  // get out. A failed step is logged and the steps after it still run.
  try {
    step();
  } catch (...) {
    mzLogMessage(("swCheckinC: could not restore " + std::string(what)).c_str());
  }
}

}  // namespace

swCheckinC::swCheckinC(ISwApplication* application, const mzComStringC& key, int32_t preview3dFormat)
    : key_(key), preview3dFormat_(preview3dFormat), is2007_(swcom::linkIs2007()) {
  mzComTraceOperation("swCheckinC::swCheckinC", [&] {
    if (!application) _com_issue_error(E_POINTER);
    // swPtrC takes over a reference without adding one, so the caller's pointer needs this AddRef;
    // otherwise the release at the end would take away the caller's own reference.
    application->AddRef();
    application_ = swPtrC<ISwApplication>(application);
    ISwApplication* app = application_.get();
    // Counts how far the changes got: 1 and 2 after the two toggles, 3 to 6 after the integers. It
    // moves on only when both the reading and the setting of a preference are done.
    int32_t done = 0;
    try {
      VARIANT_BOOL set = VARIANT_FALSE;
      (void)call(app, &ISwApplication::GetUserPreferenceToggle, 69, &saved69_);
      (void)call(app, &ISwApplication::SetUserPreferenceToggle, 69, VARIANT_FALSE);
      done = 1;
      (void)call(app, &ISwApplication::GetUserPreferenceToggle, 72, &saved72_);
      (void)call(app, &ISwApplication::SetUserPreferenceToggle, 72, VARIANT_TRUE);
      done = 2;
      const std::pair<LONG, LONG*> integers[4] = {
          {5, &saved5_}, {192, &saved192_}, {75, &saved75_}, {142, &saved142_}};
      const LONG values[4] = {8, 0, 203, 0};
      for (int k = 0; k < 4; ++k) {
        (void)call(app, &ISwApplication::GetUserPreferenceIntegerValue, integers[k].first,
                   integers[k].second);
        (void)call(app, &ISwApplication::SetUserPreferenceIntegerValue, integers[k].first, values[k], &set);
        done = 3 + k;
      }
      (void)call(app, &ISwApplication::GetUserPreferenceIntegerValue, 211, &saved211_);
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so what was changed is
      // put back here. If the third integer fails, done is 4, and both toggles and the integers at
      // k = 0 and 1 are restored.
      VARIANT_BOOL set = VARIANT_FALSE;
      const std::pair<LONG, LONG> integers[4] = {
          {5, saved5_}, {192, saved192_}, {75, saved75_}, {142, saved142_}};
      if (done >= 1)
        restoreStep("69", [&] { (void)call(app, &ISwApplication::SetUserPreferenceToggle, 69, saved69_); });
      if (done >= 2)
        restoreStep("72", [&] { (void)call(app, &ISwApplication::SetUserPreferenceToggle, 72, saved72_); });
      for (int k = 0; k < 4 && done >= 3 + k; ++k)
        restoreStep("integer preference", [&] {
          (void)call(app, &ISwApplication::SetUserPreferenceIntegerValue, integers[k].first,
                     integers[k].second, &set);
        });
      throw;
    }
  });
}

swCheckinC::~swCheckinC() {
  mzComTraceOperation("swCheckinC::~swCheckinC", [&] {
    ISwApplication* app = application_.get();
    // Without an application nothing was saved, so there is nothing to restore.
    if (!app) return;
    VARIANT_BOOL set = VARIANT_FALSE;
    restoreStep("69", [&] { (void)call(app, &ISwApplication::SetUserPreferenceToggle, 69, saved69_); });
    restoreStep("72", [&] { (void)call(app, &ISwApplication::SetUserPreferenceToggle, 72, saved72_); });
    // 211 is only saved in the constructor; the methods that write 3D previews change it, so it is
    // restored here with the other four.
    const std::pair<LONG, LONG> integers[5] = {
        {5, saved5_}, {192, saved192_}, {75, saved75_}, {142, saved142_}, {211, saved211_}};
    // The init captures make plain copies, because C++17 does not let a lambda capture structured
    // bindings by name.
    for (const auto& [preference, saved] : integers)
      restoreStep("integer preference", [&, preference = preference, saved = saved] {
        (void)call(app, &ISwApplication::SetUserPreferenceIntegerValue, preference, saved, &set);
      });
  });
}

pShellHeaderC swCheckinC::start(ISwModelDoc* document, const mzComStringC& folder) {
  return mzComTraceOperation("swCheckinC::start", [&] {
    if (!document) _com_issue_error(E_POINTER);
    pShellHeaderC record = pShellHeaderC::create(true);
    const pShellGlobalHeaderC header = record.getGlobalHeader();
    // An empty folder leaves the attribute out instead of writing an empty one.
    if (!folder.isEmpty()) (void)header.setAttr(mzComStringC("DESTPRJDIR"), metaNewStringNode(folder));
    // The entry is appended first and then wrapped, so the methods below fill the node inside the
    // record. A document of any type other than 1 or 2 leaves it empty.
    const pShellDocCheckinC checkin(record.appendAttr(pShellDocBaseC::createNode().getThis(), 0), false);
    const LONG type = typeOf(document);
    if (type == 1) getPartData(document, checkin);
    if (type == 2) getAsmData(document, checkin);
    return record;
  });
}

pShellHeaderC swCheckinC::start(const mzComStringC& folder) {
  // With no active document this stays null, and the other start refuses it with E_POINTER.
  ISwModelDoc* active = nullptr;
  (void)call(application_, &ISwApplication::ActiveDoc, &active);
  const swPtrC<ISwModelDoc> document(active);
  return start(document.get(), folder);
}

void swCheckinC::getPartData(ISwModelDoc* document, const pShellDocBaseC& entry) {
  mzComTraceOperation("swCheckinC::getPartData", [&] {
    // Must come first: the unit base written to the entry and the unit names given to dimensions
    // are taken from the object.
    getUnitBases(document);
    if (!is2007_) {
      getDocumentData(document, entry);
      getParameters(document, entry);
      return;
    }
    // A library feature part keeps its own extension, compared without regard to case.
    const bool library = mzComPathC(pathOf(document)).getExtension().toLowerCase() == mzComStringC("sldlfp");
    startEntry2007(document, entry, mzComStringC(library ? ".sldlfp" : ".sldprt"));
    mzComStringC bitmap, preview3d;
    writePreviews2007(document, bitmap, preview3d);
    enterPreviews2007(entry, bitmap, preview3d);
    getParameters(document, entry);
    finishEntry2007(entry, document);
  });
}

void swCheckinC::startEntry2007(ISwModelDoc* document, const pShellDocBaseC& entry,
                                const mzComStringC& extension) {
  const mzComPathC path(pathOf(document));
  entry.setExtension(extension);
  // The full path goes among the used files, the bare name among the wanted ones; the other form
  // of entry and the assembly members follow the same split.
  appendTo<pShellDocUsedFilesC>(entry, path.toString());
  appendTo<pShellDocWantFilesC>(entry, path.getName());
}

void swCheckinC::writePreviews2007(ISwModelDoc* document, mzComStringC& bitmap, mzComStringC& preview3d) {
  // previewNone leaves preview3d empty, which enterPreviews2007 then passes over; the bitmap is
  // written in either case.
  if (preview3dFormat_ != previewNone) {
    const char* extension = preview3dFormat_ == previewSat    ? ".sat"
                            : preview3dFormat_ == previewStep ? ".step"
                                                              : ".stl";
    createPreview3D(preview3d, mzComStringC(extension), document);
  }
  createPreview2D(bitmap, mzComStringC(".bmp"), document);
}

void swCheckinC::enterPreviews2007(const pShellDocBaseC& entry, const mzComStringC& bitmap,
                                   const mzComStringC& preview3d) {
  // Saving reports no failure to the caller, so a file that exists is the test of success. Unlike
  // getDocumentData, this enters the full path as preview, not just the name.
  if (!bitmap.isEmpty() && FileExists(bitmap)) {
    appendTo<pShellDocUsedFilesC>(entry, bitmap);
    appendTo<pShellDocBitmapsFilesC>(entry, bitmap);
    entry.setPreview(bitmap);
    appendTo<pShellDocViewNamesC>(entry, mzComStringC("2D"));
  }
  if (!preview3d.isEmpty() && FileExists(preview3d)) {
    appendTo<pShellDocUsedFilesC>(entry, preview3d);
    appendTo<pShellDocBitmapsFilesC>(entry, preview3d);
    entry.setPreview3d(preview3d);
    entry.setShow3d(1);
    appendTo<pShellDocViewNamesC>(entry, mzComStringC("3D"));
  }
}

void swCheckinC::finishEntry2007(const pShellDocBaseC& entry, ISwModelDoc* document) {
  entry.setUnitBase(unitBase_);
  // Formed as the key describeMembers looks members up by; if the two differed, a document used
  // twice would be described twice.
  entry.setCadIdent(mzComPathC(pathOf(document)).getName());
  entry.setDefaultNb(mzComStringC("$IDNR."));
  entry.setCadSystem(key_);
}

void swCheckinC::createPreview3D(mzComStringC& path, const mzComStringC& extension, ISwModelDoc* document) {
  mzComTraceOperation("swCheckinC::createPreview3D", [&] {
    // An empty path asks for a new temporary name, while a given one only gets the extension
    // added. The name used goes back through path.
    if (path.isEmpty()) {
      mzComPathC made;
      made.makeTempFileName(mzComStringC("tmp"), extension);
      path = made.toString();
    } else {
      path += extension;
    }
    // Preference 211 depends on the document's length unit, 3 for unit 3 and 0 for the rest, and
    // must be set before SaveCopyAs writes the file. The next preview sets it again for its own
    // document.
    VARIANT_BOOL set = VARIANT_FALSE, saved = VARIANT_FALSE;
    (void)call(application_, &ISwApplication::SetUserPreferenceIntegerValue, 211L,
               unitOf(document, &ISwModelDoc::GetLengthUnits) == 3 ? 3L : 0L, &set);
    (void)call(document, &ISwModelDoc::SaveCopyAs, path.toBSTR().GetBSTR(), -1L, &saved);
  });
}

void swCheckinC::createPreview2D(mzComStringC& path, const mzComStringC& extension, ISwModelDoc* document) {
  mzComTraceOperation("swCheckinC::createPreview2D", [&] {
    mzComPathC made;
    made.makeTempFileName(mzComStringC("tmp"), extension);
    path = made.toString();
    VARIANT_BOOL saved = VARIANT_FALSE;
    (void)call(document, &ISwModelDoc::SaveBitmap, path.toBSTR().GetBSTR(), 300L, 300L, &saved);
  });
}

void swCheckinC::getAsmData(ISwModelDoc* document, const pShellDocBaseC& entry) {
  mzComTraceOperation("swCheckinC::getAsmData", [&] {
    // Starts empty for each call and gathers the documents described on the way, so a member used
    // again can be found by its name.
    memberIndexT index;
    describeAssembly(document, entry, index);
  });
}

void swCheckinC::describeAssembly(ISwModelDoc* document, const pShellDocBaseC& entry, memberIndexT& index) {
  getUnitBases(document);
  // The assembly's own variables are read with its own units, not its last member's.
  const double unitBase = unitBase_;
  const mzComStringC lengthUnit = lengthUnit_, angleUnit = angleUnit_;
  mzComStringC bitmap, preview3d;
  if (is2007_) {
    // The previews are written before any member is opened, and entered after the members.
    startEntry2007(document, entry, mzComStringC(".sldasm"));
    writePreviews2007(document, bitmap, preview3d);
    finishEntry2007(entry, document);
  } else {
    getDocumentData(document, entry);
  }
  (void)index.emplace(entry.getCadIdent().toStdString(), entry);
  // The assembly itself is already in the index at this point. Describing members overwrites the
  // unit fields through getUnitBases, which is why the copies taken above are put back before
  // getParameters.
  describeMembers(document, entry, index);
  unitBase_ = unitBase;
  lengthUnit_ = lengthUnit;
  angleUnit_ = angleUnit;
  if (is2007_) enterPreviews2007(entry, bitmap, preview3d);
  getParameters(document, entry);
}

void swCheckinC::describeMembers(ISwModelDoc* document, const pShellDocBaseC& entry, memberIndexT& index) {
  const pShellMemberSetC members = entry.getMembers();
  ISwConfiguration* active = nullptr;
  (void)call(document, &ISwModelDoc::GetActiveConfiguration, &active);
  const swPtrC<ISwConfiguration> configuration(active);
  ISwComponent* rootHeld = nullptr;
  (void)call(configuration, &ISwConfiguration::GetRootComponent, &rootHeld);
  const swPtrC<ISwComponent> root(rootHeld);
  _variant_t children;
  (void)call(root, &ISwComponent::GetChildren, &children);
  // An assembly without components gives no array, and its member set stays empty.
  if ((children.vt & VT_ARRAY) && children.parray) {
    LONG low = 0, high = -1;
    (void)SafeArrayGetLBound(children.parray, 1, &low);
    (void)SafeArrayGetUBound(children.parray, 1, &high);
    VARTYPE type = VT_EMPTY;
    (void)SafeArrayGetVartype(children.parray, &type);
    for (LONG k = low; k <= high; ++k) {
      _variant_t child;
      // An array of VARIANTs is read into child directly. From an array of interface pointers the
      // element arrives with its own reference, which child takes over through vt and punkVal and
      // releases at the end of the turn.
      if (type == VT_VARIANT) {
        (void)SafeArrayGetElement(children.parray, &k, &child);
      } else if (type == VT_DISPATCH || type == VT_UNKNOWN) {
        IUnknown* object = nullptr;
        (void)SafeArrayGetElement(children.parray, &k, &object);
        child.vt = type;
        child.punkVal = object;
      }
      // Borrowed from child, which keeps it alive during the query. An element that is no object,
      // or no component, ends the whole description with E_POINTER.
      IUnknown* object = (child.vt == VT_DISPATCH || child.vt == VT_UNKNOWN) ? child.punkVal : nullptr;
      if (!object) _com_issue_error(E_POINTER);
      ISwComponent* component = nullptr;
      if (FAILED(object->QueryInterface(ISwComponent::alsoIid, reinterpret_cast<void**>(&component))) ||
          !component)
        _com_issue_error(E_POINTER);
      const swPtrC<ISwComponent> held(component);
      ISwModelDoc* shown = nullptr;
      (void)call(held, &ISwComponent::GetModelDoc, &shown);
      const swPtrC<ISwModelDoc> model(shown);
      // A component that gives no model document is passed over: it gets no entry and no file.
      if (!model) continue;
      const mzComPathC path(pathOf(model.get()));
      const mzComStringC text = path.toString();
      // Opening needs the type beforehand, so it comes from the extension regardless of case:
      // "SLDASM" gives 2, anything else 1. Once the document is open, typeOf decides how it is
      // described.
      const LONG memberType =
          path.getExtension().compare(mzComStringC("sldasm"), mzComStringC::caseInsensitive) == 0 ? 2 : 1;
      const mzComStringC name = path.getName();
      pShellDocBaseC found;
      // Both ways look for the file name: the linear one walks the entry's members, the other asks
      // the index.
      if (linearSearches_) {
        found = entry.findMemberByCadIdent(name);
      } else if (const auto at = index.find(name.toStdString()); at != index.end()) {
        found = at->second;
      }
      // A document met before is entered again through its existing node. It is neither opened a
      // second time nor added again to the file lists.
      if (found.isValidObj()) {
        (void)members.insertAttr(nullptr, nullptr, found.getThis(), 1);
        continue;
      }
      ISwModelDoc* opened = nullptr;
      LONG errors = 0, warnings = 0;
      (void)call(application_, &ISwApplication::OpenDocument, text.toBSTR().GetBSTR(), memberType, 1L,
                 _bstr_t(u"").GetBSTR(), &errors, &warnings, &opened);
      // Only the reference is dropped here; the document stays open until CloseDocument below and
      // is worked on through the pointer from ActivateDocument. If opening failed, the missing
      // activated document raises the error.
      if (opened) opened->Release();
      ISwModelDoc* activated = nullptr;
      (void)call(application_, &ISwApplication::ActivateDocument, text.toBSTR().GetBSTR(), &activated);
      const swPtrC<ISwModelDoc> memberDocument(activated);
      if (!memberDocument) _com_issue_error(E_POINTER);
      const pShellDocBaseC attached(members.appendAttr(pShellDocBaseC::createNode().getThis(), 0), false);
      // Begins empty, so a sub-assembly looks only among its own documents. They join the parent's
      // index after the member is closed, where emplace keeps an entry already present under the
      // same name.
      memberIndexT own;
      if (typeOf(memberDocument.get()) == 1) {
        getPartData(memberDocument.get(), attached);
        (void)own.emplace(attached.getCadIdent().toStdString(), attached);
      } else {
        mzComTraceOperation("swCheckinC::getAsmData",
                            [&] { describeAssembly(memberDocument.get(), attached, own); });
      }
      (void)call(application_, &ISwApplication::CloseDocument, text.toBSTR().GetBSTR());
      for (auto& [ident, described] : own) (void)index.emplace(ident, described);
      appendTo<pShellDocUsedFilesC>(entry, text);
      appendTo<pShellDocWantFilesC>(entry, name);
    }
  }
}

void swCheckinC::getUnitBases(ISwModelDoc* document) {
  mzComTraceOperation("swCheckinC::getUnitBases", [&] {
    // Millimetres per document unit.
    switch (unitOf(document, &ISwModelDoc::GetLengthUnits)) {
      case 0:
        lengthUnit_ = mzComStringC("mm"), unitBase_ = 1.0;
        break;
      case 1:
        lengthUnit_ = mzComStringC("cm"), unitBase_ = 10.0;
        break;
      case 2:
        lengthUnit_ = mzComStringC("m"), unitBase_ = 1000.0;
        break;
      case 3:
        lengthUnit_ = mzComStringC("inch"), unitBase_ = 25.4;
        break;
      case 4:
        lengthUnit_ = mzComStringC("feet"), unitBase_ = 304.8;
        break;
      // A unit not listed, including -1 for no answer, leaves the length unit and base as they
      // were.
      default:
        break;
    }
    // Only 3 means radians; each other answer, also a missing one, gives degrees.
    angleUnit_ = mzComStringC(unitOf(document, &ISwModelDoc::GetAngleUnits) == 3 ? "rad" : "deg");
  });
}

void swCheckinC::getDocumentData(ISwModelDoc* document, const pShellDocBaseC& entry) {
  const mzComPathC path(pathOf(document));
  appendTo<pShellDocUsedFilesC>(entry, path.toString());
  appendTo<pShellDocWantFilesC>(entry, path.getName());
  entry.setExtension(path.getExtension());
  entry.setUnitBase(unitBase_);
  entry.setCadIdent(path.getName());
  entry.setDefaultNb(mzComStringC("$IDNR."));
  entry.setCadSystem(key_);
  mzComStringC bitmap, preview3d;
  createDocumentPreviews(document, bitmap, preview3d);
  if (!bitmap.isEmpty() && FileExists(bitmap)) {
    // The entry refers to the preview by name alone, while the used files hold the full path where
    // it can be found.
    const mzComStringC name = mzComPathC(bitmap).getName();
    appendTo<pShellDocUsedFilesC>(entry, bitmap);
    appendTo<pShellDocBitmapsFilesC>(entry, name);
    entry.setPreview(name);
    appendTo<pShellDocViewNamesC>(entry, mzComStringC("2D"));
  }
  if (!preview3d.isEmpty() && FileExists(preview3d)) {
    const mzComStringC name = mzComPathC(preview3d).getName();
    appendTo<pShellDocUsedFilesC>(entry, preview3d);
    appendTo<pShellDocBitmapsFilesC>(entry, name);
    entry.setPreview3d(name);
    entry.setShow3d(1);
    appendTo<pShellDocViewNamesC>(entry, mzComStringC("3D"));
  }
}

void swCheckinC::createDocumentPreviews(ISwModelDoc* document, mzComStringC& bitmap,
                                        mzComStringC& preview3d) {
  mzComTraceOperation("swCheckinC::createDocumentPreviews", [&] {
    // A path already given is kept; an empty one is replaced by a new temporary name that the
    // caller gets back.
    if (bitmap.isEmpty()) {
      mzComPathC made;
      made.makeTempFileName(mzComStringC("preview"), mzComStringC(".bmp"));
      bitmap = made.toString();
    }
    VARIANT_BOOL saved = VARIANT_FALSE;
    (void)call(document, &ISwModelDoc::SaveBitmap, bitmap.toBSTR().GetBSTR(), 300L, 300L, &saved);
    if (preview3d.isEmpty()) {
      const char* extension = preview3dFormat_ == previewSat    ? ".sat"
                              : preview3dFormat_ == previewStep ? ".step"
                                                                : ".stl";
      mzComPathC made;
      made.makeTempFileName(mzComStringC("preview"), mzComStringC(extension));
      preview3d = made.toString();
    }
    VARIANT_BOOL set = VARIANT_FALSE;
    (void)call(application_, &ISwApplication::SetUserPreferenceIntegerValue, 211L,
               unitOf(document, &ISwModelDoc::GetLengthUnits) == 3 ? 3L : 0L, &set);
    (void)call(document, &ISwModelDoc::SaveCopyAs, preview3d.toBSTR().GetBSTR(), -1L, &saved);
  });
}

bool swCheckinC::hasDescription(const pShellVarDescSetBaseC& descriptions, const mzComStringC& name) const {
  // The index never holds an empty name; the walk decides for one.
  if (!linearSearches_ && !name.isEmpty()) return variableNames_.contains(name);
  // The walk compares each description in turn, so it also sees names that were never added to
  // variableNames_.
  const int32_t count = descriptions.countItems();
  for (int32_t k = 0; k < count; ++k)
    if (descriptions.getItem(k).getVarName() == name) return true;
  return false;
}

void swCheckinC::getParameters(ISwModelDoc* document, const pShellDocBaseC& entry) {
  mzComTraceOperation("swCheckinC::getParameters", [&] {
    if (is2007_) {
      // Every error of the configuration path is swallowed; the single-configuration path then
      // runs (what VARIABLES got stays; no table is attached).
      try {
        LONG configurations = 0;
        (void)call(document, &ISwModelDoc::GetConfigurationCount, &configurations);
        if (configurations >= 2) return getConfigurationTable2007(document, entry);
      } catch (...) {
      }
      return getSingleParameters(document, entry);
    }
    LONG configurations = 0;
    (void)call(document, &ISwModelDoc::GetConfigurationCount, &configurations);
    // The result is not used: when the configurations fail, the failure is logged, no table or
    // variants are attached, and the single parameters are not tried instead.
    if (configurations >= 2) {
      (void)getConfParameters(document, entry);
      return;
    }
    getSingleParameters(document, entry);
  });
}

void swCheckinC::getConfigurationTable2007(ISwModelDoc* document, const pShellDocBaseC& entry) {
  const configurationsS configurations = configurationsOf(document);
  const pShellVariableSetC descriptions = entry.getVariables();
  const pShellVarTableC table = pShellVarTableC::create(true);
  for (size_t k = 0; k < configurations.names.size(); ++k) {
    const mzComStringC& configuration = configurations.names[k];
    const pShellVarTabLineC line = table.addItem();
    std::vector<mzComStringC> parameterNames, parameterValues;
    parametersOf(configurations, configuration, parameterNames, parameterValues);
    // A configuration without parameters still keeps its line in the table, with just the
    // properties and summary fields. Columns are described from the first configuration alone.
    if (!parameterNames.empty() && !parameterValues.empty()) {
      if (k == 0) describeColumns(descriptions, parameterNames);
      lineValues(line, configuration, parameterNames, parameterValues);
    }
    // The custom properties and summary fields are described with the second configuration.
    checkInReverseVars(document, descriptions, line, k == 1 ? 1 : 0);
  }
  entry.setDefaultNb(mzComStringC("$IDNR."));
  // Attached only after the loop, so an exception on the way leaves the entry without a
  // half-filled table.
  entry.setVarTable(table);
}

void swCheckinC::getSingleParameters(ISwModelDoc* document, const pShellDocBaseC& entry) {
  // Lives until the method returns, so the dimension values turned into text further down are
  // formed inside this scope.
  const mzCLocaleScopeC numbers;
  const pShellVariableSetC descriptions = entry.getVariables();
  const pShellCurVarSetC values = entry.getCurVarSet();
  // Built from the descriptions already present. After that, each description added here or in
  // addDimensionVariable must also be added to the index, or hasDescription would miss it.
  variableNames_ = varDescIndexC(descriptions);
  describeIdentificationNumber(descriptions);
  variableNames_.add(identificationNumber());
  // A single document is identified by its file's base name, where a table line uses the
  // configuration's name.
  value(values, identificationNumber(), mzComPathC(pathOf(document)).getBaseName());
  swcom::forEachDimensionedFeature(
      document, [&](ISwFeature* feature) { collectParameters(document, feature, descriptions, values); });
  checkInReverseVars(document, descriptions, values, 1);
}

void swCheckinC::collectParameters(ISwModelDoc* document, ISwFeature* feature,
                                   const pShellVarDescSetBaseC& descriptions,
                                   const pShellVarValueSetBaseC& values) {
  swcom::forEachDimension(feature, [&](ISwDimension* dimension) {
    addDimensionVariable(document, dimension, descriptions, values);
  });
}

void swCheckinC::addDimensionVariable(ISwModelDoc* document, ISwDimension* dimension,
                                      const pShellVarDescSetBaseC& descriptions,
                                      const pShellVarValueSetBaseC& values) {
  const mzComStringC variable = swcom::dimensionVariableName(dimension);
  double number = 0;
  (void)call(dimension, &ISwDimension::GetSystemValue, &number);
  LONG type = 0;
  (void)call(dimension, &ISwDimension::GetDimensionType, &type);
  // These types get the angle unit and the conversion below; the rest keep their number and get
  // the length unit.
  const bool angular = type == 1 || type == 3 || type == 5;
  if (angular) {
    LONG display = 0;
    (void)call(document, &ISwModelDoc::GetDocumentPreferenceInteger, 51L, &display);
    // Three displays need converting: with 2 a value of 5400 becomes 1.5, with 1 a value of 90
    // becomes 1.5, and with 3 a value of pi / 2 becomes 90. Other displays leave the number alone.
    if (display == 2) number /= 3600;
    if (display == 1) number /= 60;
    if (display == 3) number = number * 180 / 3.141592653589793;
  }
  // The first dimension with a name wins. Leaving before the value is written keeps values and
  // descriptions in pairs.
  if (hasDescription(descriptions, variable)) return;
  value(values, variable, checkinNumberText(number));
  const pShellVarDescC description = descriptions.addItem();
  description.setVarName(variable);
  description.setVarUnit(angular ? angleUnit_ : lengthUnit_);
  description.setVarType(mzComStringC("Z"));
  description.setVarDesc(mzComStringC(""));
  variableNames_.add(variable);
}

bool swCheckinC::getConfParameters(ISwModelDoc* document, const pShellDocBaseC& entry) {
  return mzComTraceOperation("swCheckinC::getConfParameters", [&] {
    // Declared outside the try so that they can be attached after it. Descriptions and used files,
    // by contrast, go into the entry during the loop and stay there when a later configuration
    // fails.
    pShellVarTableC table;
    pShellVariantsC variants;
    try {
      const configurationsS configurations = configurationsOf(document);
      const pShellVariableSetC descriptions = entry.getVariables();
      table = pShellVarTableC::create(true);
      variants = pShellVariantsC::create(true);
      for (size_t k = 0; k < configurations.names.size(); ++k) {
        const mzComStringC& configuration = configurations.names[k];
        const pShellVarTabLineC line = table.addItem();
        std::vector<mzComStringC> parameterNames, parameterValues;
        parametersOf(configurations, configuration, parameterNames, parameterValues);
        if (k == 0) creatColumnNames(descriptions, parameterNames);
        lineValues(line, configuration, parameterNames, parameterValues);
        checkInReverseVars(document, descriptions, line, k == 0 ? 1 : 0);
        // The configuration must be shown before the previews are made, or they would picture the
        // one shown before. The loop leaves the last configuration active.
        VARIANT_BOOL shown = VARIANT_FALSE;
        (void)call(document, &ISwModelDoc::ShowConfiguration, configuration.toBSTR().GetBSTR(), &shown);
        const pShellVariantC variant = variants.addItem();
        variant.setVarName(identificationNumber());
        variant.setVarValue(configuration);
        pShellStringListT bitmaps;
        // New and empty in each turn, so every configuration gets preview files of its own.
        mzComStringC bitmap, preview3d;
        createDocumentPreviews(document, bitmap, preview3d);
        if (FileExists(bitmap)) {
          appendTo<pShellDocUsedFilesC>(entry, bitmap);
          (void)bitmaps.add(bitmap);
          variant.setPreview(bitmap);
        }
        if (FileExists(preview3d)) {
          appendTo<pShellDocUsedFilesC>(entry, preview3d);
          (void)bitmaps.add(preview3d);
          variant.setPreview3d(preview3d);
          variant.setBitmapFiles(bitmaps);
        }
      }
    } catch (...) {
      mzLogMessage("Exception:solidworks configurations could not be created");
      return false;
    }
    entry.setDefaultNb(mzComStringC("$IDNR."));
    entry.setVarTable(table);
    entry.setVariants(variants);
    return true;
  });
}

void swCheckinC::creatColumnNames(const pShellVarDescSetBaseC& descriptions,
                                  const std::vector<mzComStringC>& names) {
  mzComTraceOperation("swCheckinC::creatColumnNames", [&] { describeColumns(descriptions, names); });
}

void swCheckinC::checkInReverseVars(ISwModelDoc* document, const pShellVarDescSetBaseC& descriptions,
                                    const pShellVarValueSetBaseC& values, int32_t describeThem) {
  mzComTraceOperation("swCheckinC::checkInReverseVars", [&] {
    ISwModelDocExtension* extensionHeld = nullptr;
    (void)call(document, &ISwModelDoc::Extension, &extensionHeld);
    const swPtrC<ISwModelDocExtension> extension(extensionHeld);
    ISwCustomPropertyManager* managerHeld = nullptr;
    (void)call(extension, &ISwModelDocExtension::CustomPropertyManager, _bstr_t(u"").GetBSTR(), &managerHeld);
    const swPtrC<ISwCustomPropertyManager> manager(managerHeld);
    _variant_t names, types, texts;
    LONG count = 0;
    (void)call(manager, &ISwCustomPropertyManager::GetAll, &names, &types, &texts, &count);
    // Only a negative count ends the method, and then the summary fields are left out too. With 0
    // the property loop does nothing and the fields follow.
    if (count < 0) {
      mzLogMessage("File have no custom properties");
      return;
    }
    const std::vector<mzComStringC> propertyNames = textsOf(names);
    const std::vector<mzComStringC> propertyValues = textsOf(texts);
    // The count and the names come from separate answers, so both limit the loop; a property whose
    // text is missing is entered with an empty one.
    for (LONG k = 0; k < count && k < static_cast<LONG>(propertyNames.size()); ++k) {
      if (describeThem) describe(descriptions, propertyNames[k], "T", 0);
      value(values, propertyNames[k],
            k < static_cast<LONG>(propertyValues.size()) ? propertyValues[k] : mzComStringC(), true);
    }
    for (LONG k = 0; k < 10; ++k) {
      const mzComStringC field(summaryFields[k]);
      // The caller asks for descriptions once per document, while the values are written each
      // time, as every table line needs its own.
      if (describeThem) describe(descriptions, field, "T", 0);
      BSTR text = nullptr;
      (void)call(document, &ISwModelDoc::GetSummaryInfo, k, &text);
      value(values, field, mzComStringC(_bstr_t(text, false)), true);
    }
  });
}
