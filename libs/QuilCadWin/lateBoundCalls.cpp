#include "QuilCadWin/lateBoundCalls.h"

#include <vector>

#include "win32/objbase.h"

namespace QuilCadWin {

_variant_t missing() {
  _variant_t value;
  value.vt = VT_ERROR;
  value.scode = DISP_E_PARAMNOTFOUND;
  return value;
}

_variant_t vbool(bool value) { return _variant_t(value); }

_variant_t vsingle(float value) {
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_R4;
  argument.fltVal = value;
  return _variant_t(argument);
}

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

dispPtrT asInterface(IDispatch* object, REFIID iid) {
  if (!object) _com_issue_error(E_POINTER);
  void* out = nullptr;
  const HRESULT status = object->QueryInterface(iid, &out);
  if (status == E_NOINTERFACE) _com_issue_error(E_POINTER);
  if (FAILED(status)) _com_issue_error(status);
  return dispPtrT(static_cast<IDispatch*>(out));
}

dispPtrT runningApplication(const char16_t* progId, REFIID iid) {
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(progId, &clsid))) return dispPtrT();
  IUnknown* running = nullptr;
  if (FAILED(GetActiveObject(clsid, nullptr, &running)) || !running) return dispPtrT();
  void* application = nullptr;
  const HRESULT status = running->QueryInterface(iid, &application);
  running->Release();
  if (status == E_NOINTERFACE) return dispPtrT();
  if (FAILED(status)) _com_issue_error(status);
  return dispPtrT(static_cast<IDispatch*>(application));
}

mzComStringC text(const _bstr_t& value) {
  return value.length() ? mzComStringC::fromUtf16(value.GetBSTR(), static_cast<int32_t>(value.length()))
                        : mzComStringC();
}

}  // namespace QuilCadWin
