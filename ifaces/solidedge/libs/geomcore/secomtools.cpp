// Automation helpers of the Solid Edge link.
#include "secomtools.h"

#include <vector>

#include "QuilCadSystem/cad/QuilCadSystem.h"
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
  if (!object) _com_issue_error(E_POINTER);
  // Invoke reads the arguments last first.
  std::vector<VARIANT> reversed(arguments.size());
  size_t at = arguments.size();
  for (const _variant_t& argument : arguments) reversed[--at] = argument;
  DISPID putId = DISPID_PROPERTYPUT;
  const bool put = kind & DISPATCH_PROPERTYPUT;
  DISPPARAMS parameters{reversed.data(), put ? &putId : nullptr, static_cast<UINT>(reversed.size()),
                        put ? 1u : 0u};
  _variant_t result;
  const HRESULT status = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters,
                                        result.GetAddress(), nullptr, nullptr);
  if (FAILED(status)) _com_issue_error(status);
  return result;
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

namespace draft {
namespace {
double getDouble(IDispatch* object, DISPID id) {
  return static_cast<double>(callById(object, id, DISPATCH_PROPERTYGET));
}
dispPtrT add(IDispatch* collection, std::initializer_list<_variant_t> arguments) {
  return dispatchOf(callById(collection, 100, DISPATCH_METHOD, arguments));
}
// A group's collections lie at these ids instead of the sheet's.
DISPID groupId(elementsE kind) {
  switch (kind) {
    case elementsE::lines:
      return 8203;
    case elementsE::circles:
      return 8204;
    case elementsE::arcs:
      return 8205;
    case elementsE::ellipses:
      return 8206;
    case elementsE::ellipticalArcs:
      return 8209;
  }
  return 0;
}
}  // namespace

dispPtrT activeSheet(IDispatch* doc) { return getObject(doc, 4198); }
dispPtrT sheetSetup(IDispatch* sheet) { return getObject(sheet, 123); }
double sheetWidth(IDispatch* setup) { return getDouble(setup, 11); }
double sheetHeight(IDispatch* setup) { return getDouble(setup, 13); }
dispPtrT groups(IDispatch* sheet) { return getObject(sheet, 2049); }
dispPtrT addGroup(IDispatch* groups, const _bstr_t& name) { return add(groups, {_variant_t(name)}); }
dispPtrT elements(IDispatch* sheetOrGroup, elementsE kind, bool inGroup) {
  return getObject(sheetOrGroup, inGroup ? groupId(kind) : static_cast<DISPID>(kind));
}
dispPtrT addLine(IDispatch* lines, double x1, double y1, double x2, double y2) {
  return add(lines, {_variant_t(x1), _variant_t(y1), _variant_t(x2), _variant_t(y2)});
}
dispPtrT addCircle(IDispatch* circles, double x, double y, double radius) {
  return add(circles, {_variant_t(x), _variant_t(y), _variant_t(radius)});
}
dispPtrT addArc(IDispatch* arcs, double x1, double y1, double x2, double y2, double x3, double y3) {
  return add(
      arcs, {_variant_t(x1), _variant_t(y1), _variant_t(x2), _variant_t(y2), _variant_t(x3), _variant_t(y3)});
}
dispPtrT addEllipse(IDispatch* ellipses, double x, double y, double majorX, double majorY, double ratio) {
  return add(ellipses, {_variant_t(x), _variant_t(y), _variant_t(majorX), _variant_t(majorY),
                        _variant_t(ratio), _variant_t(static_cast<long>(1))});
}
dispPtrT addEllipticalArc(IDispatch* arcs, double x, double y, double majorX, double majorY, double ratio,
                          double start, double end) {
  return add(arcs, {_variant_t(x), _variant_t(y), _variant_t(majorX), _variant_t(majorY), _variant_t(ratio),
                    _variant_t(static_cast<long>(1)), _variant_t(start), _variant_t(end)});
}
void setLineStyle(IDispatch* element, const _bstr_t& name) {
  const dispPtrT style = getObject(element, 1);
  (void)callById(style.get(), 10, DISPATCH_PROPERTYPUT, {_variant_t(name)});
}
}  // namespace draft

}  // namespace secomtools
