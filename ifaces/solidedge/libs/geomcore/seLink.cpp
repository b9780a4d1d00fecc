// The base of the Solid Edge link.
#include "solidedge/seLink.h"

namespace selink {

void dispatchCallC::add(const VARIANT& value) {
  VARIANT copy;
  VariantInit(&copy);
  // VariantCopy duplicates a string or array and adds a reference to an object, so the copy is
  // independent of the caller's value and is cleared here once addArgument has returned.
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
  // A _bstr_t without a string goes out as VT_BSTR with a null pointer, which Automation reads as
  // empty text. Null from copy() for an existing string therefore means that the allocation
  // failed.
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
  // An int travels as VT_INT and a long as VT_I4, so the C++ type at the call site decides which
  // type the object receives.
  stored.vt = VT_INT;
  stored.intVal = value;
  add(static_cast<const VARIANT&>(stored));
}

void dispatchCallC::add(long value) { add(static_cast<const VARIANT&>(_variant_t(value))); }
void dispatchCallC::add(short value) { add(static_cast<const VARIANT&>(_variant_t(value))); }
void dispatchCallC::add(double value) { add(static_cast<const VARIANT&>(_variant_t(value))); }
// true is stored as VT_BOOL with the value -1 (VARIANT_TRUE), not as the number 1.
void dispatchCallC::add(bool value) { add(static_cast<const VARIANT&>(_variant_t(value))); }

int32_t dispatchCallC::call(IDispatch* object, const _bstr_t& name, WORD kind) {
  // A null target reaches no object (some callers hand on an empty record's object).
  if (!object) return 1;
  // The HRESULT is reduced to 0 or 1 here, so callers can tell that a call failed but not why.
  return FAILED(invoke(object, name, kind)) ? 1 : 0;
}

int32_t dispatchCallC::callMethod(IDispatch* object, const _bstr_t& name, VARIANT& result) {
  if (call(object, name, DISPATCH_METHOD)) return 1;
  // VariantCopy clears its destination first, so result must be an initialised VARIANT. The this->
  // is needed because the parameter hides the inherited result().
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
    // punkVal and pdispVal share storage and IDispatch derives from IUnknown, so this one read
    // serves both types. An object passed by reference has another vt and takes the conversion
    // branch.
    status = value.punkVal ? value.punkVal->QueryInterface(iid, &out) : E_NOINTERFACE;
  } else {
    _variant_t converted;
    for (VARTYPE type : {VARTYPE(VT_DISPATCH), VARTYPE(VT_UNKNOWN)}) {
      converted.Clear();
      status = VariantChangeType(&converted, &value, 0, type);
      if (SUCCEEDED(status))
        status = converted.punkVal ? converted.punkVal->QueryInterface(iid, &out) : E_NOINTERFACE;
      // Only E_NOINTERFACE leads on to the VT_UNKNOWN attempt. A conversion refused with another
      // code, such as DISP_E_TYPEMISMATCH, ends the loop at once and is raised below.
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
  // The conversion comes before the assignment, so a value that cannot become a long raises and
  // leaves result as it was. A double of 2.7 arrives as 3.
  result = static_cast<LONG>(_variant_t(this->result()));
  return 0;
}

int32_t dispatchCallC::getStringProperty(IDispatch* object, const _bstr_t& name, _bstr_t& result) {
  if (call(object, name, DISPATCH_PROPERTYGET)) return 1;
  // Values other than text are converted too: a VT_I4 of 33 arrives as "33".
  result = static_cast<_bstr_t>(_variant_t(this->result()));
  return 0;
}

int32_t dispatchCallC::callMethodGetDispatch(IDispatch* object, const _bstr_t& name, long index,
                                             dispPtrT& result) {
  // The null test stands before add, so no argument is queued for a call that is not made.
  if (!object) return 1;
  add(index);
  if (call(object, name, DISPATCH_METHOD)) return 1;
  result.reset(static_cast<IDispatch*>(queryResult(this->result(), IID_IDispatch)));
  return 0;
}

int32_t dispatchCallC::callFaceItem(IDispatch* object, const _bstr_t& name, const VARIANT& index,
                                    dispPtrT& result) {
  static constexpr IID IID_Face{0x09FCA063, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
  if (!object) return 1;
  add(index);
  if (call(object, name, DISPATCH_METHOD)) return 1;
  // The pointer queried is the face interface itself, and the cast from void* is valid only
  // because that interface derives from IDispatch.
  result.reset(static_cast<IDispatch*>(queryResult(this->result(), IID_Face)));
  return 0;
}

int32_t dispatchCallC::callMethod2(IDispatch* object, const _bstr_t& name, const VARIANT& first,
                                   const VARIANT& second, VARIANT& result) {
  if (!object) return 1;
  // Automation stores arguments last to first, so a member taking (first, second) needs second
  // added first; swapping these lines would exchange the two values.
  add(second);
  add(first);
  return callMethod(object, name, result);
}

int32_t dispatchCallC::putProperty(IDispatch* object, const _bstr_t& name, const VARIANT& value) {
  if (!object) return 1;
  add(value);
  return call(object, name, DISPATCH_PROPERTYPUT);
}

dispPtrT objectNamed(IDispatch* object, const char16_t* name) {
  dispPtrT result;
  // The call object is a temporary, so no arguments carry over between reads. An object without
  // IDispatch still answers 0 and passes required, so the returned pointer can be empty.
  required(dispatchCallC().getDispatchProperty(object, _bstr_t(name), result));
  return result;
}

}  // namespace selink
