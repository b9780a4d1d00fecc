/*
 * Builds the VARIANT arguments the connector calls pass and forwards those calls by dispatch id.
 * The by-reference values hold bare addresses, so the flag, variant or text slot behind them must
 * outlive the call, and its result is read from there afterwards.
 */
#include "solidedge/sePdmCalls.h"

namespace sepdm {

_variant_t textArray(const mzComStringC& text, VARTYPE element) {
  SAFEARRAY* array = SafeArrayCreateVector(element, 0, 1);
  if (!array) _com_issue_error(E_OUTOFMEMORY);
  LONG first = 0;
  const _variant_t value(text.toBSTR());
  // A BSTR element is passed as the string itself, a VARIANT element by its address. Either way
  // the array gets its own copy, so value still frees its text.
  const HRESULT status =
      SafeArrayPutElement(array, &first,
                          element == VT_VARIANT ? static_cast<void*>(const_cast<_variant_t*>(&value))
                                                : static_cast<void*>(value.bstrVal));
  if (FAILED(status)) {
    (void)SafeArrayDestroy(array);
    _com_issue_error(status);
  }
  _variant_t list;
  list.vt = static_cast<VARTYPE>(VT_ARRAY | element);
  list.parray = array;
  return list;
}

_variant_t outFlag(VARIANT_BOOL& flag) {
  _variant_t reference;
  reference.vt = VT_BYREF | VT_BOOL;
  reference.byref = &flag;
  return reference;
}

_variant_t outValue(_variant_t& value) {
  _variant_t reference;
  reference.vt = VT_BYREF | VT_VARIANT;
  reference.pvarVal = &value;
  return reference;
}

textSlotC::textSlotC(const mzComStringC& text) : text_(text.toBSTR().Detach()) {}
textSlotC::~textSlotC() { SysFreeString(text_); }

_variant_t textSlotC::reference() {
  _variant_t reference;
  reference.vt = VT_BYREF | VT_BSTR;
  // The callee may replace the BSTR here; the destructor frees whichever one the slot then holds.
  reference.byref = &text_;
  return reference;
}

// Passing true copies the text, so the slot keeps its own.
mzComStringC textSlotC::text() const { return mzComStringC(_bstr_t(text_, true)); }

void call(const secomtools::dispPtrT& object, DISPID id, std::initializer_list<_variant_t> arguments) {
  (void)secomtools::callById(object.get(), id, DISPATCH_METHOD, arguments);
}

HRESULT callStatus(const secomtools::dispPtrT& object, DISPID id,
                   std::initializer_list<_variant_t> arguments) {
  _variant_t answer;
  return secomtools::callByIdStatus(object.get(), id, DISPATCH_METHOD, arguments, answer);
}

}  // namespace sepdm
