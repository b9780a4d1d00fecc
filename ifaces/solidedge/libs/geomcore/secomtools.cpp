// Automation helpers of the Solid Edge link.
#include "secomtools.h"

#include <vector>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadWin/comWindows.h"
#include "QuilMetaApi/metaObjValue.h"
#include "win32/winuser.h"

namespace secomtools {

_variant_t missing() {
  _variant_t value;
  value.vt = VT_ERROR;
  value.scode = DISP_E_PARAMNOTFOUND;
  return value;
}

_variant_t vbool(bool value) { return _variant_t(value); }

_variant_t callById(IDispatch* object, DISPID id, WORD kind, std::initializer_list<_variant_t> arguments) {
  _variant_t result;
  (void)callByIdStatus(object, id, kind, arguments, result);
  return result;
}

HRESULT callByIdStatus(IDispatch* object, DISPID id, WORD kind, std::initializer_list<_variant_t> arguments,
                       _variant_t& result) {
  if (!object) _com_issue_error(E_POINTER);
  // Invoke reads the arguments last first.
  std::vector<VARIANT> reversed(arguments.size());
  size_t at = arguments.size();
  for (const _variant_t& argument : arguments) reversed[--at] = argument;
  DISPID putId = DISPID_PROPERTYPUT;
  const bool put = kind & DISPATCH_PROPERTYPUT;
  DISPPARAMS parameters{reversed.data(), put ? &putId : nullptr, static_cast<UINT>(reversed.size()),
                        put ? 1u : 0u};
  result.Clear();
  const HRESULT status = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters,
                                        result.GetAddress(), nullptr, nullptr);
  if (FAILED(status)) _com_issue_error(status);
  return status;
}

dispPtrT dispatchOf(const _variant_t& result) {
  if ((result.vt != VT_DISPATCH && result.vt != VT_UNKNOWN) || !result.punkVal) return dispPtrT();
  IDispatch* object = nullptr;
  if (FAILED(result.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object))))
    return dispPtrT();
  return dispPtrT(object);
}

namespace {
dispPtrT getObject(IDispatch* object, DISPID id) {
  return dispatchOf(callById(object, id, DISPATCH_PROPERTYGET));
}
int32_t getLong(IDispatch* object, DISPID id) {
  return static_cast<LONG>(callById(object, id, DISPATCH_PROPERTYGET));
}
_bstr_t getText(IDispatch* object, DISPID id) {
  return static_cast<_bstr_t>(callById(object, id, DISPATCH_PROPERTYGET));
}
}  // namespace

namespace application {
dispPtrT documents(IDispatch* app) { return getObject(app, 21); }
dispPtrT activeDocument(IDispatch* app) { return getObject(app, 2); }
void quit(IDispatch* app) { (void)callById(app, 40, DISPATCH_METHOD); }
}  // namespace application

namespace collection {
int32_t count(IDispatch* items) { return getLong(items, 3); }
dispPtrT item(IDispatch* items, int32_t index) {
  return dispatchOf(callById(items, 0, DISPATCH_METHOD, {_variant_t(static_cast<long>(index))}));
}
}  // namespace collection

namespace documents {
int32_t count(IDispatch* docs) { return collection::count(docs); }
dispPtrT item(IDispatch* docs, int32_t index) { return collection::item(docs, index); }
dispPtrT open(IDispatch* docs, const _bstr_t& path) {
  return dispatchOf(callById(docs, 6, DISPATCH_METHOD,
                             {_variant_t(path), missing(), missing(), missing(), missing(), missing()}));
}
_bstr_t templateFolder(IDispatch* docs) { return getText(docs, 8); }
}  // namespace documents

namespace document {
_bstr_t fullName(IDispatch* doc) { return getText(doc, 18); }
_bstr_t name(IDispatch* doc) { return getText(doc, 9); }
void close(IDispatch* doc) { (void)callById(doc, 6, DISPATCH_METHOD, {missing(), missing(), missing()}); }
void saveAs(IDispatch* doc, const _bstr_t& path) {
  (void)callById(doc, 35, DISPATCH_METHOD,
                 {_variant_t(path), missing(), missing(), missing(), missing(), missing(), missing(),
                  missing(), missing()});
}
}  // namespace document

void dispatchCallC::add(const VARIANT& value) {
  VARIANT copy;
  VariantInit(&copy);
  const HRESULT status = VariantCopy(&copy, &value);
  if (FAILED(status)) _com_issue_error(status);
  addArgument(copy);
  VariantClear(&copy);
}

void dispatchCallC::add(const _bstr_t& text) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = nullptr;
  if (text.GetBSTR()) {
    value.bstrVal = text.copy();
    if (!value.bstrVal) _com_issue_error(E_OUTOFMEMORY);
  }
  addArgument(value);
  VariantClear(&value);
}

void dispatchCallC::add(IDispatch* object) { add(static_cast<const VARIANT&>(_variant_t(object))); }

void dispatchCallC::add(int value) {
  _variant_t stored;
  stored.vt = VT_INT;
  stored.intVal = value;
  add(static_cast<const VARIANT&>(stored));
}

void dispatchCallC::add(long value) { add(static_cast<const VARIANT&>(_variant_t(value))); }
void dispatchCallC::add(short value) { add(static_cast<const VARIANT&>(_variant_t(value))); }
void dispatchCallC::add(double value) { add(static_cast<const VARIANT&>(_variant_t(value))); }
void dispatchCallC::add(bool value) { add(static_cast<const VARIANT&>(_variant_t(value))); }

int32_t dispatchCallC::call(IDispatch* object, const _bstr_t& name, WORD kind) {
  // A null target reaches no object (some callers hand on an empty record's object).
  if (!object) return 1;
  return FAILED(invoke(object, name, kind)) ? 1 : 0;
}

int32_t dispatchCallC::callMethod(IDispatch* object, const _bstr_t& name, VARIANT& result) {
  if (call(object, name, DISPATCH_METHOD)) return 1;
  const HRESULT status = VariantCopy(&result, &this->result());
  if (FAILED(status)) _com_issue_error(status);
  return 0;
}

int32_t dispatchCallC::getVariantProperty(IDispatch* object, const _bstr_t& name, VARIANT& result) {
  if (call(object, name, DISPATCH_PROPERTYGET)) return 1;
  const HRESULT status = VariantCopy(&result, &this->result());
  if (FAILED(status)) _com_issue_error(status);
  return 0;
}

void* dispatchCallC::queryResult(const VARIANT& value, REFIID iid) {
  void* out = nullptr;
  HRESULT status = E_NOINTERFACE;
  if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) {
    status = value.punkVal ? value.punkVal->QueryInterface(iid, &out) : E_NOINTERFACE;
  } else {
    _variant_t converted;
    for (VARTYPE type : {VARTYPE(VT_DISPATCH), VARTYPE(VT_UNKNOWN)}) {
      converted.Clear();
      status = VariantChangeType(&converted, &value, 0, type);
      if (SUCCEEDED(status))
        status = converted.punkVal ? converted.punkVal->QueryInterface(iid, &out) : E_NOINTERFACE;
      if (status != E_NOINTERFACE) break;
    }
  }
  if (status == E_NOINTERFACE) return nullptr;
  if (FAILED(status)) _com_issue_error(status);
  return out;
}

int32_t dispatchCallC::getDispatchProperty(IDispatch* object, const _bstr_t& name, dispPtrT& result) {
  return getInterfaceProperty(object, name, result);
}

int32_t dispatchCallC::getLongProperty(IDispatch* object, const _bstr_t& name, long& result) {
  if (call(object, name, DISPATCH_PROPERTYGET)) return 1;
  result = static_cast<LONG>(_variant_t(this->result()));
  return 0;
}

int32_t dispatchCallC::getStringProperty(IDispatch* object, const _bstr_t& name, _bstr_t& result) {
  if (call(object, name, DISPATCH_PROPERTYGET)) return 1;
  result = static_cast<_bstr_t>(_variant_t(this->result()));
  return 0;
}

int32_t dispatchCallC::callMethodGetDispatch(IDispatch* object, const _bstr_t& name, long index,
                                             dispPtrT& result) {
  if (!object) return 1;
  add(index);
  if (call(object, name, DISPATCH_METHOD)) return 1;
  result.reset(static_cast<IDispatch*>(queryResult(this->result(), IID_IDispatch)));
  return 0;
}

int32_t dispatchCallC::callMethod2(IDispatch* object, const _bstr_t& name, const VARIANT& first,
                                   const VARIANT& second, VARIANT& result) {
  if (!object) return 1;
  add(second);
  add(first);
  return callMethod(object, name, result);
}

int32_t dispatchCallC::putProperty(IDispatch* object, const _bstr_t& name, const VARIANT& value) {
  if (!object) return 1;
  add(value);
  return call(object, name, DISPATCH_PROPERTYPUT);
}

int32_t pumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

bool isPartDocType(int32_t kind) { return kind == 1 || kind == 8; }
bool isAssemblyDocType(int32_t kind) { return kind == 3 || kind == 10; }
bool isPartDocument(dispPtrT document) {
  return isPartDocType(document ? getDispatchType(document.get()) : 0);
}

namespace {
// The child element name of view read through the value view of its kind.
template <class ValueView>
auto readAttribute(const metaObjectVirtualDataBaseC& view, const char* name, bool& found) {
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  const auto value = ValueView(view.getSafeAttr(mzComStringC(name)), false).get(state);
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
constexpr IID IID_PartDocument{0x23C52E80, 0x4698, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
constexpr IID IID_PartDocument8{0x5854E4B9, 0xDA16, 0x415B, {0xAE, 0xD5, 0xF6, 0xBA, 0x2E, 0xC0, 0x8C, 0x9B}};
constexpr IID IID_AssemblyDocument{
    0x00C6BF00, 0x483B, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}};
// The Type of an occurrence that shows a sub-assembly.
constexpr int32_t kSubassemblyOccurrence = -1879909116;

// The object's interface iid, with one reference; an object without it raises E_POINTER (its use
// is the use of an empty pointer).
dispPtrT asInterface(IDispatch* object, REFIID iid) {
  if (!object) _com_issue_error(E_POINTER);
  void* out = nullptr;
  const HRESULT status = object->QueryInterface(iid, &out);
  if (status == E_NOINTERFACE) _com_issue_error(E_POINTER);
  if (FAILED(status)) _com_issue_error(status);
  return dispPtrT(static_cast<IDispatch*>(out));
}

// A call by name that must answer: 1 raises _com_error(E_FAIL).
void required(int32_t answer) {
  if (answer) _com_issue_error(E_FAIL);
}

mzComStringC textOf(const _bstr_t& text) { return mzComStringC(text); }
}  // namespace

namespace application {
VARIANT_BOOL setting44(IDispatch* app) {
  return static_cast<bool>(callById(app, 44, DISPATCH_PROPERTYGET)) ? VARIANT_TRUE : VARIANT_FALSE;
}
void putSetting44(IDispatch* app, VARIANT_BOOL value) {
  (void)callById(app, 44, DISPATCH_PROPERTYPUT, {vbool(value != VARIANT_FALSE)});
}
}  // namespace application

namespace partDocument {
bool featureLibrary(IDispatch* part) {
  return static_cast<bool>(callById(part, 24691, DISPATCH_PROPERTYGET));
}
}  // namespace partDocument

namespace units {
dispPtrT item(IDispatch* units, int32_t index) {
  return dispatchOf(callById(units, 7, DISPATCH_METHOD, {_variant_t(static_cast<long>(index))}));
}
int32_t value(IDispatch* unit) { return getLong(unit, 2); }
void putValue(IDispatch* unit, int32_t value) {
  (void)callById(unit, 2, DISPATCH_PROPERTYPUT, {_variant_t(static_cast<long>(value))});
}
}  // namespace units

namespace propertySets {
int32_t count(IDispatch* sets) { return getLong(sets, 1); }
dispPtrT item(IDispatch* sets, int32_t index) {
  return dispatchOf(callById(sets, 0, DISPATCH_METHOD, {_variant_t(static_cast<long>(index))}));
}
dispPtrT item(IDispatch* sets, const _bstr_t& name) {
  return dispatchOf(callById(sets, 0, DISPATCH_METHOD, {_variant_t(name)}));
}
_bstr_t setName(IDispatch* set) { return getText(set, 6); }
void add(IDispatch* set, const _variant_t& name, const _variant_t& value) {
  (void)callById(set, 8, DISPATCH_METHOD, {name, value});
}
_bstr_t propertyName(IDispatch* property) { return getText(property, 1); }
_variant_t value(IDispatch* property) { return callById(property, 2, DISPATCH_PROPERTYGET); }
void putValue(IDispatch* property, _variant_t& value) {
  _variant_t reference;
  reference.vt = VT_BYREF | VT_VARIANT;
  reference.pvarVal = &value;
  (void)callById(property, 2, DISPATCH_PROPERTYPUT, {reference});
}
}  // namespace propertySets

seAppFlagGuardC::seAppFlagGuardC(dispPtrT application) : application_(std::move(application)) {
  if (!application_) return;
  try {
    saved_ = application::setting44(application_.get());
    read_ = true;
    application::putSetting44(application_.get(), VARIANT_FALSE);
  } catch (const _com_error&) {
  }
}

seAppFlagGuardC::~seAppFlagGuardC() {
  if (!application_ || !read_) return;
  try {
    application::putSetting44(application_.get(), saved_);
  } catch (const _com_error&) {
  }
}

dispPtrT GetDocumentByName(IDispatch* application, const mzComStringC& documentName) {
  const mzComTraceScopeC scope("GetDocumentByName");
  mzLogMessage(documentName);
  const dispPtrT docs = application::documents(application);
  for (int32_t index = documents::count(docs.get()); index >= 1; --index) {
    dispPtrT document = documents::item(docs.get(), index);
    mzComStringC fullName, name;
    if (QuilCadWin::TestObjectGUIDCOM(document.get(), IID_AssemblyDocument)) {
      mzLogMessage("asm");
      fullName = textOf(document::fullName(document.get()));
      name = textOf(document::name(document.get()));
    } else if (QuilCadWin::TestObjectGUIDCOM(document.get(), IID_PartDocument)) {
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

dispPtrT OpenDocCond(IDispatch* application, const mzComStringC& documentName, bool activate) {
  return traced("OpenDocCond(app,docName,activate)", [&] {
    dispPtrT document = GetDocumentByName(application, documentName);
    if (document) {
      mzLogMessage("");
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
  dispPtrT occurrences;
  long count = 0;
  required(dispatchCallC().getDispatchProperty(assembly, _bstr_t(u"Occurrences"), occurrences));
  required(dispatchCallC().getLongProperty(occurrences.get(), _bstr_t(u"Count"), count));
  for (long index = 1; index <= count; ++index) {
    dispPtrT occurrence;
    _bstr_t name;
    required(dispatchCallC().callMethodGetDispatch(occurrences.get(), _bstr_t(u"Item"), index, occurrence));
    required(dispatchCallC().getStringProperty(occurrence.get(), _bstr_t(u"OccurrenceFileName"), name));
    if (name == fileName) {
      required(
          dispatchCallC().getDispatchProperty(occurrence.get(), _bstr_t(u"OccurrenceDocument"), document));
      return true;
    }
    if (getDispatchType(occurrence.get()) == kSubassemblyOccurrence) {
      dispPtrT shown;
      required(dispatchCallC().getDispatchProperty(occurrence.get(), _bstr_t(u"OccurrenceDocument"), shown));
      if (findInOccurrences(shown.get(), fileName, document)) return true;
    }
  }
  return false;
}
}  // namespace

int32_t findLoadedOccurrenceDocument(IDispatch* assembly, const mzComStringC& documentName,
                                     dispPtrT& document) {
  try {
    return findInOccurrences(assembly, documentName.toBSTR(), document) ? 1 : 0;
  } catch (const _com_error&) {
    return 0;
  }
}

bool docIsLoaded(IDispatch* application, const mzComStringC& documentName, dispPtrT& document) {
  return traced("docIsLoaded(seApp,docName,seDocDsp)", [&] {
    const dispPtrT docs = application::documents(application);
    const int32_t count = documents::count(docs.get());
    for (int32_t index = 1; index <= count; ++index) {
      dispPtrT candidate = documents::item(docs.get(), index);
      const int32_t kind = getDispatchType(candidate.get());
      _bstr_t fullName;
      if (dispatchCallC().getStringProperty(candidate.get(), _bstr_t(u"FullName"), fullName))
        fullName = _bstr_t();
      if (mzComPathC(textOf(fullName)).normalized().native() == documentName) {
        document = candidate;
        return true;
      }
      if (isAssemblyDocType(kind) &&
          findLoadedOccurrenceDocument(candidate.get(), documentName, document) == 1)
        return true;
    }
    return false;
  });
}

bool isFeatureLibrary(dispPtrT document) {
  const mzComTraceScopeC scope("isFeatureLibrary");
  const int32_t kind = document ? getDispatchType(document.get()) : 0;
  if (!isPartDocType(kind)) return false;
  try {
    const dispPtrT part = asInterface(document.get(), kind == 1 ? IID_PartDocument : IID_PartDocument8);
    return partDocument::featureLibrary(part.get());
  } catch (const _com_error&) {
    mzLogMessage("Why do we come here while native checkin of assemblies");
    return false;
  }
}

bool isAssemblyTypeName(const mzComStringC& typeName) {
  return typeName == mzComStringC("Assembly") || typeName == mzComStringC("DMAssembly");
}

void setDocumentLengthUnit(IDispatch* document, double unitFactor) {
  dispPtrT all;
  required(dispatchCallC().getDispatchProperty(document, _bstr_t(u"UnitsOfMeasure"), all));
  const dispPtrT length = units::item(all.get(), 1);
  const int32_t wanted = unitFactor == 25.4 ? 0 : 17;
  if (units::value(length.get()) != wanted) units::putValue(length.get(), wanted);
}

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
        extension = format.extension;
        break;
      }
    // Without a format there is no file name: the target would be the folder itself.
    if (!extension) return false;
    const mzComPathC target = file.getPath().append(file.getBaseName() + extension);
    // Only a file is replaced; whatever else stands there makes the copy fail.
    if (target.isFile()) (void)deleteFile(target.native());
    dispatchCallC call;
    _variant_t ignored;
    call.add(target.native().toBSTR());
    return call.callMethod(document, _bstr_t(u"SaveCopyAs"), ignored) == 0;
  });
}

namespace {
// A property value as text: a boolean "1" or "0", a text itself, another value its converted text
// (empty when it does not convert).
mzComStringC propertyText(const VARIANT& value) {
  if (value.vt == VT_BOOL) return mzComStringC(value.boolVal != VARIANT_FALSE ? "1" : "0");
  if (value.vt == VT_BSTR) return mzComStringC(_bstr_t(value.bstrVal));
  _variant_t text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return mzComStringC();
  return mzComStringC(_bstr_t(text.bstrVal));
}
}  // namespace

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
        continue;
      }
      if (candidate && textOf(propertySets::setName(candidate.get())) == setName) {
        mzLogMessage("Folder Found");
        set = candidate;
      }
    }
    if (!set) return result;
    _variant_t newValue(value.toBSTR());
    if (overwrite) {
      const int32_t count = propertySets::count(set.get());
      for (int32_t index = 1; index <= count; ++index) {
        const dispPtrT property = propertySets::item(set.get(), index);
        if (textOf(propertySets::propertyName(property.get())) != key) continue;
        const _variant_t old = propertySets::value(property.get());
        if (propertyText(old) != value) {
          mzLogMessage("overwrite key");
          if (old.vt == VT_BOOL) newValue.ChangeType(VT_BOOL);
          propertySets::putValue(property.get(), newValue);
          result = 0;
        }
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

bool getPropAttr(IDispatch* propertySets, const mzComStringC& setName, const mzComStringC& key,
                 mzComStringC& value) {
  const dispPtrT set = propertySets::item(propertySets, setName.toBSTR());
  for (int32_t index = propertySets::count(set.get()); index >= 1; --index) {
    const dispPtrT property = propertySets::item(set.get(), index);
    if (textOf(propertySets::propertyName(property.get())) != key) continue;
    value = propertyText(propertySets::value(property.get()));
    return true;
  }
  return false;
}

unsigned char writeAttrMapToPropertySets(mDocumentCreationOptionAttrMapC attrMap, IDispatch* propertySets) {
  unsigned char result = 1;
  for (int32_t pair = 0; pair < attrMap.countItems(); ++pair) {
    const auto entry = attrMap.getItem(pair);
    const mzComStringC setName = entry.getKey().get(metaObjectC::ATTRVALUEREF);
    const mExtAttrListC attributes = entry.getValue();
    bool found = true;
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

}  // namespace secomtools
