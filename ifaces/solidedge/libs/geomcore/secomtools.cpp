// Automation helpers of the Solid Edge link.
#include "secomtools.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadWin/comWindows.h"
#include "QuilCadWin/safeArrayConvert.h"
#include "QuilMetaApi/metaObjValue.h"
#include "seAppRef.h"
#include "solidedge/seApplication.h"
#include "solidedge/seCoordinateSystems.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocuments.h"
#include "solidedge/seFaces.h"
#include "solidedge/seFeatures.h"
#include "solidedge/seOccurrences.h"
#include "solidedge/seProfiles.h"
#include "solidedge/sePropertySets.h"
#include "solidedge/seRefPlanes.h"

namespace selink {

// Kinds 1 and 8 both pass here; isFeatureLibrary tells them apart again to choose the interface it
// asks for. 0, the kind used for a null document, is neither a part nor an assembly.
bool isPartDocType(int32_t kind) { return kind == 1 || kind == 8; }
bool isAssemblyDocType(int32_t kind) { return kind == 3 || kind == 10; }
// A null document is given kind 0 and so answers false without a COM call.
bool isPartDocument(dispPtrT document) {
  return isPartDocType(document ? getDispatchType(document.get()) : 0);
}

namespace {
// The child element name of view read through the value view of its kind.
template <class ValueView>
auto readAttribute(const metaObjectVirtualDataBaseC& view, const char* name, bool& found) {
  // Starts as not found, so found becomes true only when get itself reports attrFound.
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  const auto value = ValueView(view.getSafeAttr(mzComStringC(name)), false).get(state);
  // The value is returned in either case, so a caller that ignores found works with whatever get
  // yields for an absent attribute.
  found = state == metaObjectVirtualDataBaseC::attrFound;
  return value;
}
}  // namespace

mzComStringC getThreadStdName(const metaObjectVirtualDataBaseC& annotation, bool& found) {
  return readAttribute<metaObjStrC>(annotation, "THSTDNAME", found);
}
mzComStringC getThreadDesc(const metaObjectVirtualDataBaseC& threadSpec, bool& found) {
  return readAttribute<metaObjStrC>(threadSpec, "THDESC", found);
}
double getDesignUnitBase(const metaObjectVirtualDataBaseC& view, bool& found) {
  return readAttribute<metaObjDoubleC>(view, "DESIGNUNITBASE", found);
}
int32_t getConic(const metaObjectVirtualDataBaseC& drilling, bool& found) {
  return readAttribute<metaObjIntC>(drilling, "CONIC", found);
}
double getSinkAngle(const metaObjectVirtualDataBaseC& drilling, bool& found) {
  return readAttribute<metaObjDoubleC>(drilling, "SINKANGLE", found);
}
double getConeAngle(const metaObjectVirtualDataBaseC& drilling, bool& found) {
  return readAttribute<metaObjDoubleC>(drilling, "CONEANGLE", found);
}
int32_t getViewNumber(const metaObjectVirtualDataBaseC& drawing, bool& found) {
  return readAttribute<metaObjIntC>(drawing, "ANSICHTNO", found);
}

// ---- Documents and property sets ----

namespace {
// The Type of an occurrence that shows a sub-assembly.
constexpr int32_t kSubassemblyOccurrence = -1879909116;
}  // namespace

namespace {
// A call by name that must answer: 1 raises _com_error(E_FAIL).
void required(int32_t answer) {
  // Gives the calls by name the same failure path as the calls by dispatch id, so one catch of
  // _com_error covers both.
  if (answer) _com_issue_error(E_FAIL);
}

mzComStringC textOf(const _bstr_t& text) { return mzComStringC(text); }
}  // namespace

// Saves the setting and switches it off for the guard's lifetime; the destructor writes the saved
// value back. A _com_error is swallowed, so the guard never stops the work it surrounds because of
// one.
seAppFlagGuardC::seAppFlagGuardC(dispPtrT application) : application_(std::move(application)) {
  if (!application_) return;
  try {
    saved_ = application::setting44(application_.get());
    // Set between the read and the write: after a failed read the destructor has nothing to
    // restore, while after a failed write it still puts the saved value back.
    read_ = true;
    application::putSetting44(application_.get(), VARIANT_FALSE);
  } catch (const _com_error&) {
  }
}

// Leaves application_ unset, so the destructor's own restore is skipped and the work rests with
// the object in savedFlag_, which lives as long as the guard.
seAppFlagGuardC::seAppFlagGuardC(bool value, dispPtrT application)
    : savedFlag_(std::make_unique<::seAppSavedFlagC>(value, application)) {}

// At level 1 or below nothing is created, and the guard does nothing at either end of its life.
seAppFlagGuardC::seAppFlagGuardC(bool value, dispPtrT application, int32_t level) {
  if (level > 1) savedFlag_ = std::make_unique<::seAppSavedFlagC>(value, application);
}

// Acts only for the constructor that read the setting. The catch is needed because an exception
// leaving a destructor would end the program.
seAppFlagGuardC::~seAppFlagGuardC() {
  if (!application_ || !read_) return;
  try {
    application::putSetting44(application_.get(), saved_);
  } catch (const _com_error&) {
  }
}

// Matches either the full name or the bare name. Names are read only from documents with the
// assembly or part interface; others keep empty names and so match no non-empty documentName.
// Returns a null pointer when nothing matches, while a failing call raises.
dispPtrT GetDocumentByName(IDispatch* application, const mzComStringC& documentName) {
  const mzComTraceScopeC scope("GetDocumentByName");
  mzLogMessage(documentName);
  const dispPtrT docs = application::documents(application);
  // Runs from the last document to the first, so of two documents with the same bare name the
  // later one in the collection is returned.
  for (int32_t index = documents::count(docs.get()); index >= 1; --index) {
    dispPtrT document = documents::item(docs.get(), index);
    mzComStringC fullName, name;
    if (QuilCadWin::TestObjectGUIDCOM(document.get(), assemblyDocument::iid)) {
      mzLogMessage("asm");
      fullName = textOf(document::fullName(document.get()));
      name = textOf(document::name(document.get()));
    } else if (QuilCadWin::TestObjectGUIDCOM(document.get(), partDocument::iid)) {
      mzLogMessage("part");
      fullName = textOf(document::fullName(document.get()));
      name = textOf(document::name(document.get()));
    }
    mzLogMessage(fullName);
    mzLogMessage(name);
    if (fullName == documentName || name == documentName) return document;
  }
  mzLogMessage("not found");
  return dispPtrT();
}

// Reuses a document that is already open and opens the file otherwise. The activate flag concerns
// only the reused document; a newly opened one is returned as open left it.
dispPtrT OpenDocCond(IDispatch* application, const mzComStringC& documentName, bool activate) {
  return traced("OpenDocCond(app,docName,activate)", [&] {
    dispPtrT document = GetDocumentByName(application, documentName);
    if (document) {
      mzLogMessage("");
      // A failing Activate is ignored, since the document is open and usable as the answer either
      // way.
      if (activate) {
        dispatchCallC call;
        _variant_t ignored;
        (void)call.callMethod(document.get(), _bstr_t(u"Activate"), ignored);
      }
      return document;
    }
    return documents::open(application::documents(application).get(), documentName.toBSTR());
  });
}

namespace {
// The search of findLoadedOccurrenceDocument; a failing call raises.
bool findInOccurrences(IDispatch* assembly, const _bstr_t& fileName, dispPtrT& document) {
  // Searches depth first: each occurrence is compared by file name before its sub-assembly is
  // entered, and the first match ends the whole search. The document is fetched only for that
  // match.
  dispPtrT occurrences;
  long count = 0;
  required(dispatchCallC().getDispatchProperty(assembly, _bstr_t(u"Occurrences"), occurrences));
  required(dispatchCallC().getLongProperty(occurrences.get(), _bstr_t(u"Count"), count));
  for (long index = 1; index <= count; ++index) {
    dispPtrT occurrence;
    _bstr_t name;
    required(dispatchCallC().callMethodGetDispatch(occurrences.get(), _bstr_t(u"Item"), index, occurrence));
    required(dispatchCallC().getStringProperty(occurrence.get(), _bstr_t(u"OccurrenceFileName"), name));
    // This _bstr_t comparison is exact, so a difference in letter case or in the spelling of the
    // path is no match.
    if (name == fileName) {
      required(
          dispatchCallC().getDispatchProperty(occurrence.get(), _bstr_t(u"OccurrenceDocument"), document));
      return true;
    }
    // Only occurrences of this type are entered, through the document they show, whose own
    // Occurrences are then searched the same way.
    if (getDispatchType(occurrence.get()) == kSubassemblyOccurrence) {
      dispPtrT shown;
      required(dispatchCallC().getDispatchProperty(occurrence.get(), _bstr_t(u"OccurrenceDocument"), shown));
      if (findInOccurrences(shown.get(), fileName, document)) return true;
    }
  }
  return false;
}
}  // namespace

// Answers 1 for found and 0 otherwise. A failing call at any depth abandons the search of the
// whole assembly and also gives 0, so 0 does not prove that the document is absent.
int32_t findLoadedOccurrenceDocument(IDispatch* assembly, const mzComStringC& documentName,
                                     dispPtrT& document) {
  try {
    return findInOccurrences(assembly, documentName.toBSTR(), document) ? 1 : 0;
  } catch (const _com_error&) {
    return 0;
  }
}

// Takes the open documents in order and, for an assembly, searches its occurrences before moving
// on to the next document. This also finds documents that are loaded only as components. The
// document parameter receives the match.
bool docIsLoaded(IDispatch* application, const mzComStringC& documentName, dispPtrT& document) {
  return traced("docIsLoaded(seApp,docName,seDocDsp)", [&] {
    const dispPtrT docs = application::documents(application);
    const int32_t count = documents::count(docs.get());
    for (int32_t index = 1; index <= count; ++index) {
      dispPtrT candidate = documents::item(docs.get(), index);
      const int32_t kind = getDispatchType(candidate.get());
      _bstr_t fullName;
      // A non-zero answer means the name could not be read; the empty name then lets the loop go
      // on instead of raising.
      if (dispatchCallC().getStringProperty(candidate.get(), _bstr_t(u"FullName"), fullName))
        fullName = _bstr_t();
      // Only the candidate's path is normalized, so documentName has to arrive in normalized form
      // to match here.
      if (mzComPathC(textOf(fullName)).normalized().native() == documentName) {
        document = candidate;
        return true;
      }
      // The search reports its own failures as 0, so an assembly that cannot be walked does not
      // end the loop.
      if (isAssemblyDocType(kind) &&
          findLoadedOccurrenceDocument(candidate.get(), documentName, document) == 1)
        return true;
    }
    return false;
  });
}

// Answers false for a null document, for anything but a part and when a call fails, so false does
// not always mean that the flag was read.
bool isFeatureLibrary(dispPtrT document) {
  const mzComTraceScopeC scope("isFeatureLibrary");
  const int32_t kind = document ? getDispatchType(document.get()) : 0;
  if (!isPartDocType(kind)) return false;
  try {
    // Kind 1 is asked for the first part interface and kind 8 for the later one; an object without
    // the requested interface raises and ends in the catch below.
    const dispPtrT part = asInterface(document.get(), kind == 1 ? partDocument::iid : partDocument::laterIid);
    return partDocument::featureLibrary(part.get());
  } catch (const _com_error&) {
    mzLogMessage("Why do we come here while native checkin of assemblies");
    return false;
  }
}

bool isAssemblyTypeName(const mzComStringC& typeName) {
  return typeName == mzComStringC("Assembly") || typeName == mzComStringC("DMAssembly");
}

// Reads the units object by name but its first item by id; a failure on either path raises
// _com_error.
void setDocumentLengthUnit(IDispatch* document, double unitFactor) {
  dispPtrT all;
  required(dispatchCallC().getDispatchProperty(document, _bstr_t(u"UnitsOfMeasure"), all));
  const dispPtrT length = units::item(all.get(), 1);
  // The comparison is exact: a factor of 25.4 selects 0 and every other factor selects 17.
  // threadWrites uses the same factor to write 0 as the hole's Units.
  const int32_t wanted = unitFactor == 25.4 ? 0 : 17;
  // Writes only on a difference, so a document that already has the wanted unit is not changed.
  if (units::value(length.get()) != wanted) units::putValue(length.get(), wanted);
}

// Writes a copy in the chosen format beside the given file, replacing an earlier copy. Returns
// false for an unknown format key or when SaveCopyAs fails.
bool saveAsWantedFormat(const mzComStringC& formatKey, IDispatch* document, const mzComPathC& file) {
  return traced("saveAsWantedFormat( outName, activeDoc, fileFQ )", [&] {
    struct formatS {
      const char* key;
      const char* extension;
    };
    static constexpr formatS formats[] = {
        {"Parasolid_ascii_", ".x_t"}, {"Parasolid_bin_", ".x_b"}, {"jt_", ".jt"}};
    const char* extension = nullptr;
    for (const formatS& format : formats)
      if (formatKey.compare(mzComStringC(format.key), mzComStringC::caseInsensitive) == 0) {
        // The whole key has to match, including its trailing underscore, though not its case:
        // "JT_" selects ".jt" while "jt" selects nothing.
        extension = format.extension;
        break;
      }
    // Without a format there is no file name: the target would be the folder itself.
    if (!extension) return false;
    // The copy goes into the folder of file under its base name, so a base name of "bracket" with
    // the key "jt_" gives "bracket.jt".
    const mzComPathC target = file.getPath().append(file.getBaseName() + extension);
    // Only a file is replaced; whatever else stands there makes the copy fail.
    if (target.isFile()) (void)deleteFile(target.native());
    dispatchCallC call;
    _variant_t ignored;
    call.add(target.native().toBSTR());
    // callMethod answers 0 on success, hence the comparison.
    return call.callMethod(document, _bstr_t(u"SaveCopyAs"), ignored) == 0;
  });
}

namespace {
// A property value as text: a boolean "1" or "0", a text itself, another value its converted text
// (empty when it does not convert).
mzComStringC propertyText(const VARIANT& value) {
  // Handled before the general conversion, which would turn VARIANT_TRUE, stored as -1, into "-1"
  // and so never equal the "1" that callers compare with.
  if (value.vt == VT_BOOL) return mzComStringC(value.boolVal != VARIANT_FALSE ? "1" : "0");
  if (value.vt == VT_BSTR) return mzComStringC(_bstr_t(value.bstrVal));
  _variant_t text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return mzComStringC();
  return mzComStringC(_bstr_t(text.bstrVal));
}
}  // namespace

// Returns 0 only when a property was written or added. 1 covers an unchanged value, an unknown
// property set and a failing call alike, and no _com_error leaves the function.
unsigned char SetPropAttr(IDispatch* propertySets, const mzComStringC& setName, const mzComStringC& key,
                          const mzComStringC& value, int overwrite) {
  const mzComTraceScopeC scope("SetPropAttr");
  mzLogMessage(setName);
  mzLogMessage(key);
  mzLogMessage(value);
  unsigned char result = 1;
  try {
    dispPtrT set;
    const int32_t sets = propertySets::count(propertySets);
    for (int32_t index = 1; index <= sets && !set; ++index) {
      dispPtrT candidate;
      try {
        candidate = propertySets::item(propertySets, index);
      } catch (const _com_error&) {
        // A set that cannot be fetched is passed over, so the wanted set is still found behind it.
        continue;
      }
      if (candidate && textOf(propertySets::setName(candidate.get())) == setName) {
        mzLogMessage("Folder Found");
        set = candidate;
      }
    }
    // An unknown set is not created; the answer stays 1.
    if (!set) return result;
    _variant_t newValue(value.toBSTR());
    // Without overwrite the search for an existing property is skipped and the code goes straight
    // to the add below.
    if (overwrite) {
      const int32_t count = propertySets::count(set.get());
      for (int32_t index = 1; index <= count; ++index) {
        const dispPtrT property = propertySets::item(set.get(), index);
        if (textOf(propertySets::propertyName(property.get())) != key) continue;
        const _variant_t old = propertySets::value(property.get());
        // Compares as text, so a stored boolean true equals the value "1"; nothing is written then
        // and the result stays 1.
        if (propertyText(old) != value) {
          mzLogMessage("overwrite key");
          // Keeps a boolean property boolean, turning the text "1" into VARIANT_TRUE. A text that
          // does not convert raises, so the old value stays and the result is 1.
          if (old.vt == VT_BOOL) newValue.ChangeType(VT_BOOL);
          propertySets::putValue(property.get(), newValue);
          // Set after the write, so a raising putValue still reports 1.
          result = 0;
        }
        // The first property with the key decides, changed or not; going on would reach the add
        // and try to create the key a second time.
        return result;
      }
    }
    mzLogMessage("add key");
    propertySets::add(set.get(), _variant_t(key.toBSTR()), newValue);
    result = 0;
  } catch (const _com_error&) {
  }
  return result;
}

// Returns false and leaves value untouched when the set has no such key. Unlike SetPropAttr it
// lets failures through, including one from fetching the set by name.
bool getPropAttr(IDispatch* propertySets, const mzComStringC& setName, const mzComStringC& key,
                 mzComStringC& value) {
  const dispPtrT set = propertySets::item(propertySets, setName.toBSTR());
  // Runs from last to first, so if a key occurred twice the later property would be the one read.
  for (int32_t index = propertySets::count(set.get()); index >= 1; --index) {
    const dispPtrT property = propertySets::item(set.get(), index);
    if (textOf(propertySets::propertyName(property.get())) != key) continue;
    value = propertyText(propertySets::value(property.get()));
    return true;
  }
  return false;
}

// Writes each attribute into the property set named by its map key, overwriting existing values.
// Returns 0 as soon as one property was written, even if others failed or were unchanged, and 1
// when nothing was written.
unsigned char writeAttrMapToPropertySets(mDocumentCreationOptionAttrMapC attrMap, IDispatch* propertySets) {
  unsigned char result = 1;
  for (int32_t pair = 0; pair < attrMap.countItems(); ++pair) {
    const auto entry = attrMap.getItem(pair);
    const mzComStringC setName = entry.getKey().get(metaObjectC::ATTRVALUEREF);
    const mExtAttrListC attributes = entry.getValue();
    bool found = true;
    // The loop has no count to run to: getItem reports the end of the list through found.
    for (int32_t index = 0;; ++index) {
      const mExtAttrBaseC attribute = attributes.getItem(index, found);
      if (!found) break;
      const mzComStringC name = attribute.getName();
      if (name.isEmpty()) continue;
      if (SetPropAttr(propertySets, setName, name, attribute.getValueString(), 1) == 0) result = 0;
    }
  }
  return result;
}

// ---- Occurrences, geometry and threads ----

namespace {
// IID_Occurrence10 is used in getAllChildsOfAsm when the object being walked has type 10, and
// IID_Occurrence for the other types.
constexpr IID IID_Occurrence{0x600251C5, 0xE2F4, 0x11D2, {0xBE, 0xD3, 0x08, 0x00, 0x36, 0xB4, 0xD5, 0x02}};
constexpr IID IID_Occurrence10{0xFDC80AB5, 0x27B1, 0x4823, {0xBE, 0x2A, 0x15, 0x23, 0x66, 0x72, 0xC7, 0x48}};
constexpr IID IID_FacePlaneData{0x0002D217, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// Types of the objects the occurrence walks meet.
constexpr int32_t kOccurrenceCollection = -825730197;
// An item of this type is listed through its ThisAsOccurrence object, not as itself.
constexpr int32_t kSubOccurrence = -1020639365;
// A reference stands for another object, which its Object property gives; the two resolve
// functions below unwrap it.
constexpr int32_t kReference = -768828720;

// A property read by name that must answer.
dispPtrT objectNamed(IDispatch* object, const char16_t* name) {
  dispPtrT result;
  required(dispatchCallC().getDispatchProperty(object, _bstr_t(name), result));
  return result;
}

// The same object: the same pointer, or the same identity (IUnknown).
bool sameObject(IDispatch* a, IDispatch* b) {
  // Two null pointers count as the same object, a null and a non-null one do not.
  if (a == b) return true;
  if (!a || !b) return false;
  IUnknown* first = nullptr;
  IUnknown* second = nullptr;
  bool same = false;
  // Pointers to different interfaces of one object may differ, but COM requires every query for
  // IUnknown on an object to give the same pointer. If either query fails, the objects count as
  // different.
  if (SUCCEEDED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&first))) &&
      SUCCEEDED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&second))))
    same = first == second;
  // Each successful query added a reference, so the first is released even when the second query
  // failed.
  if (first) first->Release();
  if (second) second->Release();
  return same;
}

// A VARIANT holding an array of VARIANTs, one for each value.
_variant_t variantArray(const std::vector<_variant_t>& values) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
  if (!array) _com_issue_error(E_OUTOFMEMORY);
  for (LONG index = 0; index < static_cast<LONG>(values.size()); ++index) {
    // SafeArrayPutElement copies the VARIANT, so values keeps its own; the cast is needed only
    // because the parameter is not const.
    const HRESULT status = SafeArrayPutElement(array, &index, const_cast<_variant_t*>(&values[index]));
    // Until the array is placed in a _variant_t nothing else owns it, so it has to be destroyed
    // before raising.
    if (FAILED(status)) {
      (void)SafeArrayDestroy(array);
      _com_issue_error(status);
    }
  }
  _variant_t result;
  // From here the _variant_t owns the array and frees it when it is cleared; the array must not be
  // destroyed separately.
  result.vt = VT_ARRAY | VT_VARIANT;
  result.parray = array;
  return result;
}

// Passes the sixteen elements as doubles, in the order in which the matrix's own index runs.
_variant_t variantArray(const matrixC4x4<double>& placement) {
  std::vector<_variant_t> values;
  for (int32_t index = 0; index < 16; ++index) values.emplace_back(placement[index]);
  return variantArray(values);
}

}  // namespace

// An occurrence inside a sub-assembly yields that sub-assembly's document, one in an occurrence
// collection yields the collection's Parent. Any other parent type is logged and raised as errorC,
// not as _com_error.
dispPtrT getOccurrenceParentDocument(IDispatch* occurrence) {
  const dispPtrT parent = objectNamed(occurrence, u"Parent");
  const int32_t kind = getDispatchType(parent.get());
  if (kind == kSubassemblyOccurrence) return objectNamed(parent.get(), u"OccurrenceDocument");
  if (kind == kOccurrenceCollection) return objectNamed(parent.get(), u"Parent");
  static const char* const text = "parent is neither subasm nor occurrence collection";
  mzLogMessage(text);
  throw errorC(mzComStringC(text));
}

// Appends the whole tree below assembly to list, each sub-assembly ahead of its own children. It
// accepts an assembly document or a sub-assembly occurrence, which is how the recursion works. The
// list is not cleared first, and a null assembly adds nothing.
void getAllChildsOfAsm(IDispatch* assembly, std::vector<dispPtrT>& list) {
  traced("getAllChildsOfAsm(asmDsp,list)", [&] {
    if (!assembly) return;
    // Selects the collection to read: an occurrence showing a sub-assembly has SubOccurrences, a
    // document has Occurrences.
    const int32_t kind = getDispatchType(assembly);
    const dispPtrT collection =
        objectNamed(assembly, kind == kSubassemblyOccurrence ? u"SubOccurrences" : u"Occurrences");
    long count = 0;
    required(dispatchCallC().getLongProperty(collection.get(), _bstr_t(u"Count"), count));
    const IID& occurrenceIid = kind == 10 ? IID_Occurrence10 : IID_Occurrence;
    for (long index = 1; index <= count; ++index) {
      dispPtrT item;
      required(dispatchCallC().callMethodGetDispatch(collection.get(), _bstr_t(u"Item"), index, item));
      // The continue bypasses the sub-assembly test below, so an item of this type adds just one
      // entry.
      if (getDispatchType(item.get()) == kSubOccurrence) {
        list.push_back(objectNamed(item.get(), u"ThisAsOccurrence"));
        continue;
      }
      list.push_back(item);
      if (occurrence::subassembly(asInterface(item.get(), occurrenceIid).get()))
        getAllChildsOfAsm(item.get(), list);
    }
  });
}

// Collects the complete tree first, then compares documents by COM identity. True means at least
// two occurrences of the document were found.
bool isDocumentRepeatedInAsm(IDispatch* document, IDispatch* assembly, int /*iterations*/,
                             std::vector<dispPtrT>& instances) {
  return traced("isDocumentRepeatedInAsm(docDsp, asmDsp, iterations, instancesInParents)", [&] {
    std::vector<dispPtrT> all;
    getAllChildsOfAsm(assembly, all);
    // Counts the matches of this call alone, because instances may already hold entries from
    // earlier calls.
    int32_t count = 0;
    for (const dispPtrT& occurrence : all) {
      if (!sameObject(objectNamed(occurrence.get(), u"OccurrenceDocument").get(), document)) continue;
      ++count;
      instances.push_back(occurrence);
      // Stops at the second match, so a call adds at most two entries to instances however often
      // the document occurs.
      if (count > 1) return true;
    }
    return false;
  });
}

// Ends at the first selected item whose document occurs twice in the assembly. Single matches stay
// in instances: with A used once and B used twice, selecting both leaves one entry for A followed
// by two for B.
bool instancesRepeated(IDispatch* selection, std::vector<dispPtrT>& instances, IDispatch* assembly) {
  const mzComTraceScopeC scope("instancesRepeated");
  const int32_t count = collection::count(selection);
  for (int32_t index = 1; index <= count; ++index) {
    // The try is inside the loop so that an item which is no occurrence is logged and skipped
    // while the rest of the selection is still examined.
    try {
      dispPtrT item = collection::item(selection, index);
      (void)resolveReferenceInPlace(item);
      const dispPtrT shown = objectNamed(item.get(), u"OccurrenceDocument");
      if (isDocumentRepeatedInAsm(shown.get(), assembly, 0, instances)) return true;
    } catch (const _com_error&) {
      mzLogMessage("Selected item is not an occurrence type ");
    }
  }
  return false;
}

// Narrower than instancesRepeated: it compares only occurrences in the same collection as the
// selected one and does not enter sub-assemblies. A failing call raises instead of skipping the
// item.
bool isSelectionRepeatedAmongSiblings(IDispatch* selection) {
  const int32_t count = collection::count(selection);
  for (int32_t index = 1; index <= count; ++index) {
    dispPtrT item = collection::item(selection, index);
    (void)resolveReferenceInPlace(item);
    const dispPtrT shown = objectNamed(item.get(), u"OccurrenceDocument");
    const dispPtrT parent = occurrence::parent(asInterface(item.get(), IID_Occurrence).get());
    if (getDispatchType(parent.get()) != kOccurrenceCollection) continue;
    int32_t same = 0;
    const int32_t siblings = collection::count(parent.get());
    for (int32_t at = 1; at <= siblings; ++at) {
      const dispPtrT sibling = collection::item(parent.get(), at);
      if (!sameObject(objectNamed(sibling.get(), u"OccurrenceDocument").get(), shown.get())) continue;
      // The selected occurrence is itself among the siblings and gives the first match, so it
      // takes a second one to show a repetition.
      if (++same > 1) return true;
    }
  }
  return false;
}

// Replaces a reference by the object it refers to and leaves anything else alone. The result is 1
// in both cases and carries no information; a failing read is not reported.
int32_t resolveReferenceInPlace(dispPtrT& object) {
  if (getDispatchType(object.get()) == kReference)
    (void)dispatchCallC().getDispatchProperty(object.get(), _bstr_t(u"Object"), object);
  return 1;
}

// Leaves its argument unchanged and, unlike the version in place, shows a failing read as a null
// pointer. One level of reference is resolved.
dispPtrT resolveReference(const dispPtrT& object) {
  if (getDispatchType(object.get()) != kReference) return object;
  dispPtrT referred;
  if (dispatchCallC().getDispatchProperty(object.get(), _bstr_t(u"Object"), referred)) return dispPtrT();
  return referred;
}

dispPtrT createCoordinateSystemFromMatrix(IDispatch* document, const matrixC4x4<double>& placement) {
  return coordinateSystems::addByMatrixReference(document::coordinateSystems(document).get(), placement);
}

// Does the job through a call by name, with the matrix packed as an array of VARIANTs;
// createRefPlaneNormalToAxis builds on it.
dispPtrT addCoordinateSystemByMatrix(IDispatch* document, const matrixC4x4<double>& placement) {
  const dispPtrT systems = document::coordinateSystems(document);
  dispatchCallC call;
  call.add(static_cast<const VARIANT&>(variantArray(placement)));
  _variant_t made;
  required(call.callMethod(systems.get(), _bstr_t(u"AddByMatrix"), made));
  return dispatchOf(made);
}

dispPtrT createRefPlaneFromMatrix(IDispatch* document, const matrixC4x4<double>& placement,
                                  dispPtrT& system) {
  const dispPtrT planes = document::refPlanes(document);
  // The system has to exist before the plane, which is built on its third axis and also takes the
  // system itself as an argument. The caller holds the system even if adding the plane then
  // raises.
  system = createCoordinateSystemFromMatrix(document, placement);
  const dispPtrT axis = coordinateSystem::axis(system.get(), 3);
  return refPlanes::addNormalToCurve(planes.get(), axis.get(), 14, system.get(), 9, integer(0));
}

namespace {
// "UpdateAll" on the active document of the document's application.
void updateActiveDocument(IDispatch* document) {
  // Updates whichever document is active in the application, which need not be the one passed in.
  const dispPtrT active = objectNamed(objectNamed(document, u"Application").get(), u"ActiveDocument");
  _variant_t ignored;
  required(dispatchCallC().callMethod(active.get(), _bstr_t(u"UpdateAll"), ignored));
}
}  // namespace

// Builds the same plane as createRefPlaneFromMatrix, but through calls by name and with an update
// of the active document after each of the two creations.
dispPtrT createRefPlaneNormalToAxis(IDispatch* document, const matrixC4x4<double>& placement,
                                    dispPtrT& system) {
  const dispPtrT planes = objectNamed(document, u"RefPlanes");
  const dispPtrT made = addCoordinateSystemByMatrix(document, placement);
  updateActiveDocument(document);
  // Assigned only after the update has succeeded, so if creating or updating raises, the caller's
  // system keeps its former value.
  system = made;
  dispPtrT axis;
  {
    dispatchCallC call;
    call.add(3L);
    _variant_t answer;
    required(call.callMethod(system.get(), _bstr_t(u"Axis"), answer));
    axis = dispatchOf(answer);
  }
  dispatchCallC call;
  // Added last to first.
  call.add(static_cast<const VARIANT&>(integer(0)));
  // Read in the method's own order, the arguments are axis, 14, system, 9 and 0, the same as in
  // createRefPlaneFromMatrix.
  call.add(9L);
  call.add(static_cast<const VARIANT&>(_variant_t(system.get())));
  call.add(14L);
  call.add(axis.get());
  _variant_t plane;
  required(call.callMethod(planes.get(), _bstr_t(u"AddNormalToCurve"), plane));
  updateActiveDocument(document);
  return dispatchOf(plane);
}

// Creates a reference plane from placement and a feature from the faces that are not parallel to
// that plane. The coordinate system and plane are made before the faces are examined, so they
// remain in the document if a later step raises.
dispPtrT createFeatureFromFaces(IDispatch* partDocument, IDispatch* target,
                                const matrixC4x4<double>& placement, IDispatch* faceCollection,
                                double distance) {
  dispPtrT system;
  const dispPtrT plane = createRefPlaneFromMatrix(partDocument, placement, system);
  const vectorC3d<double> axisZ = placement.getRow(2);
  std::vector<_variant_t> kept, distances;
  const int32_t count = faces::count(faceCollection);
  for (int32_t index = 1; index <= count; ++index) {
    const dispPtrT face = faces::item(faceCollection, index);
    IFacePlaneData* planar = nullptr;
    // A face without this interface has no plane data to test and is kept as it is.
    if (face && SUCCEEDED(face->QueryInterface(IID_FacePlaneData, reinterpret_cast<void**>(&planar)))) {
      const comPtrC<IFacePlaneData> held(planar);
      SAFEARRAY* root = nullptr;
      SAFEARRAY* normal = nullptr;
      const HRESULT status = planar->GetPlaneData(&root, &normal);
      CComSafeArray<double> rootArray, normalArray;
      // Attaching comes before the status check so that arrays handed out by a failing call are
      // freed too; an array that cannot be attached is destroyed by hand.
      if (root && FAILED(rootArray.Attach(root))) (void)SafeArrayDestroy(root);
      if (normal && FAILED(normalArray.Attach(normal))) (void)SafeArrayDestroy(normal);
      if (FAILED(status)) _com_issue_error(status);
      vectorC3d<double> direction;
      QuilCadWin::safeArrayToVector3d(normalArray, direction);
      // For unit vectors this skips normals within about 0.008 degrees of the axis, in either
      // direction. A normal of (0, 0, -1) against an axis of (0, 0, 1) gives 1 and is skipped; a
      // perpendicular one gives 0 and is kept.
      if (std::fabs(direction.dot(axisZ)) > 0.99999999) continue;
    }
    kept.emplace_back(face.get());
    // Added together with the face, so both lists have the same length and the same index belongs
    // to the same face. Only the size goes here; the sign is expressed by side.
    distances.emplace_back(std::fabs(distance));
  }
  // A distance of 0.002 gives side 5 and -0.002 gives side 4, both with 0.002 in the list. Zero
  // falls to 4.
  const int32_t side = distance > 0 ? 5 : 4;
  // The number passed is that of the kept faces, not of the collection, because it has to agree
  // with the two arrays.
  return faceFeatures::addFromFaces(feature::faceFeatures(target).get(), plane.get(),
                                    static_cast<int32_t>(kept.size()), variantArray(kept),
                                    variantArray(distances), side);
}

// Both normals have to be unit vectors, since the tolerances apply to the sine of their angle and
// to a distance along normal2.
bool arePlanesCoincident(const double (&normal1)[3], const double (&point1)[3], const double (&normal2)[3],
                         const double (&point2)[3]) {
  const vectorC3d<double> n1{normal1[0], normal1[1], normal1[2]}, n2{normal2[0], normal2[1], normal2[2]};
  const vectorC3d<double> apart =
      vectorC3d<double>{point1[0], point1[1], point1[2]} - vectorC3d<double>{point2[0], point2[1], point2[2]};
  // Opposite normals also count as parallel. With both normals (0, 0, 1), the points (0, 0, 0) and
  // (5, 3, 0) are 0 apart along the normal and coincide; raising one by 0.001 exceeds 1e-6 and
  // they do not.
  return n1.cross(n2).length() < 1e-8 && std::fabs(apart.dot(n2)) < 1e-6;
}

namespace {
// The point (x, y, 0) placed in model space, then in the profile's coordinates.
void placedInProfile(IDispatch* profile, const matrixC4x4<double>& placement, double x, double y, double& u,
                     double& v) {
  const vectorC3d<double> model = placement.transformPoint({x, y, 0.0});
  profile::convertToProfileCoordinates(profile, model.x, model.y, model.z, u, v);
}
}  // namespace

void convertToProfileCoordinates(IDispatch* profile, const matrixC4x4<double>& placement,
                                 double (&point)[2]) {
  if (!profile) return;
  // The input coordinates are passed by value, so the results can be written into the same array.
  placedInProfile(profile, placement, point[0], point[1], point[0], point[1]);
}

// A direction has no position, so it is converted as the difference between its converted tip and
// the converted origin, which cancels any shift. If the conversion adds 10 to x, (1, 0) gives 11 -
// 10 = 1. A null profile leaves the direction unchanged.
void convertDirectionToProfileCoordinates(IDispatch* profile, const matrixC4x4<double>& placement,
                                          double (&direction)[2]) {
  if (!profile) return;
  double tip[2] = {0.0, 0.0}, origin[2] = {0.0, 0.0};
  placedInProfile(profile, placement, direction[0], direction[1], tip[0], tip[1]);
  placedInProfile(profile, placement, 0.0, 0.0, origin[0], origin[1]);
  direction[0] = tip[0] - origin[0];
  direction[1] = tip[1] - origin[1];
}

// Only collects the writes and touches no COM object; fillHoleDataFromThread carries them out in
// this order. Each entry holds both the dispatch id and the name of its property.
std::vector<threadWriteS> threadWrites(const m3dAnnotationThreadC& thread) {
  std::vector<threadWriteS> writes;
  const auto integerWrite = [&](DISPID id, const char16_t* name, int32_t value) {
    writes.push_back({id, name, threadWriteS::kindE::integer, 0.0, value, {}});
  };
  const auto doubleWrite = [&](DISPID id, const char16_t* name, double value) {
    writes.push_back({id, name, threadWriteS::kindE::number, value, 0, {}});
  };
  bool found = false;
  // For any other unit base no Units entry is made, so the hole data keeps the unit it has.
  if (getDesignUnitBase(thread, found) == 25.4) integerWrite(40, u"Units", 0);
  const m3dAnnotationThreadSpecificationC threadData = thread.getThreadSpecification();
  const mzComStringC description = getThreadDesc(threadData, found);
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  const double diameter = threadData.getThreadDiameter(state);
  const double featureDiameter = threadData.getThreadFeatureDiameter(state);
  const double length = threadData.getThreadLength(state);
  integerWrite(32, u"ThreadSetting", 164);
  // The larger diameter becomes the nominal one and the smaller the minor one, whichever of the
  // two the specification gives as the thread's: 0.0085 and 0.010 give nominal 0.010 and minor
  // 0.0085 in either order.
  doubleWrite(37, u"ThreadNominalDiameter", std::max(diameter, featureDiameter));
  doubleWrite(24, u"ThreadMinorDiameter", std::min(diameter, featureDiameter));
  doubleWrite(34, u"InsideEffectiveThreadLength", length);
  const double featureLength = threadFeatureLength(threadData);
  // When the thread runs the full feature length, only the depth method is written. Otherwise the
  // feature length is written as the depth, cut down to six decimals and not rounded: 0.0123456789
  // becomes 0.012345.
  if (std::fabs(featureLength - length) < 1e-6)
    integerWrite(20, u"ThreadDepthMethod", 16);
  else
    doubleWrite(21, u"ThreadDepth", std::floor(featureLength * 1000000.0) / 1000000.0);
  mzComStringC spaced = description;
  // Sets the parts of the description apart with spaces: "M10x1.5" becomes "M10 x 1.5" and
  // "Tr20x4" becomes "Tr 20 x 4".
  spaced.replace(mzComStringC("x"), mzComStringC(" x ")).replace(mzComStringC("Tr"), mzComStringC("Tr "));
  writes.push_back({25, u"ThreadDescription", threadWriteS::kindE::text, 0.0, 0, spaced.toBSTR()});
  return writes;
}

// Uses the dispatch id of each entry, and its kind selects which value field is valid. If a write
// raises, the earlier ones stay in the hole data.
void fillHoleDataFromThread(const m3dAnnotationThreadC& thread, IDispatch* holeData) {
  for (const threadWriteS& write : threadWrites(thread)) {
    if (write.kind == threadWriteS::kindE::integer)
      holeData::putInteger(holeData, write.id, write.integer);
    else if (write.kind == threadWriteS::kindE::text)
      holeData::putText(holeData, write.id, write.text);
    else
      holeData::putDouble(holeData, write.id, write.number);
  }
}

// The length is the straight distance between the feature's two diameter points, independent of
// the thread length that threadWrites compares it with.
double threadFeatureLength(const m3dAnnotationThreadSpecificationC& threadData) {
  return (threadData.getFeatureDiameterEndPoint() - threadData.getFeatureDiameterStartPoint()).length();
}

bool isBuildableDrilling(const m3dFeatDrillingC& drilling) {
  bool found = false;
  // A conic hole, or one with a countersink or counterbore at its far end, is refused at once.
  if (getConic(drilling, found) != 0 || drilling.getEndCountersinkDepth() != 0.0 ||
      drilling.getEndCounterboreDepth() != 0.0)
    return false;
  const double counterbore = drilling.getCounterboreDiameter(), sinkDepth = drilling.getCountersinkDepth();
  // Both features together need the check below; with one or neither the hole is accepted. The
  // lower limit on sinkDepth also keeps the division from reaching zero.
  if (counterbore > 1e-6 && sinkDepth > 1e-6) {
    // The countersink angle is the full angle in degrees, so dividing by 360 instead of 180 gives
    // the tangent of half of it.
    const double slope = std::tan(drilling.getCountersinkAngle() * M_PI / 360.0);
    // The cone has to widen exactly from the hole to the counterbore. Diameter 0.010, counterbore
    // 0.020 and 90 degrees give slope 1; a depth of 0.005 also gives 1 and passes, a depth of
    // 0.004 gives 1.25 and fails.
    return std::fabs(slope - (counterbore - drilling.getDiameter()) / 2.0 / sinkDepth) <= 1e-6;
  }
  return true;
}

bool isSameObject(IDispatch* a, IDispatch* b) { return sameObject(a, b); }
int32_t getExclFromBom(const metaObjectVirtualDataBaseC& attributes, bool& found) {
  return readAttribute<metaObjIntC>(attributes, "EXCLFROMBOM", found);
}

}  // namespace selink
