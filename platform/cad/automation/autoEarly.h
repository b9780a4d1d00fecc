// The early-bound path of the CAD stand-ins: interfaces whose methods a caller reaches through
// their function table, each served by the member of the class keyed (interface, slot)
// (autoMemberS::slot) with the core's checks, rules, handler and journal.
//
// An interface of the stand-in is an abstract class on IDispatch whose methods answer an HRESULT
// with the out value last; its static member `iid` is its identifier. The stand-in's view of it
// (autoViewC) packs each method's arguments as the core's values and hands them to
// autoObjectC::invokeSlot; the call's result goes to the out value.
//
// The slot table: one row per (interface, slot, method) that a stand-in serves; checkSlotTable
// refuses a table with a slot twice in one interface or a row without a method.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "cad/automation/autoObject.h"
#include "win32/comutil.h"

namespace cadauto {

// One row of a slot table. roleOnly: a method no caller names by position, placed after the
// interface's highest named slot.
struct slotRowS {
  IID interfaceId;
  const char* interfaceName;
  int32_t slot;
  const char16_t* method;
  bool roleOnly = false;
};

// Empty when the table is sound; else what is wrong with it, naming the row.
std::string checkSlotTable(const std::vector<slotRowS>& rows);

// The row of the method of the interface, or null.
const slotRowS* slotRowOf(const std::vector<slotRowS>& rows, const IID& iid, std::u16string_view method);

// ---- packing: a method's argument as the core's value (borrowed: nothing is copied or freed) ----

inline VARIANT earlyValue(BSTR text) {
  VARIANT v{};
  v.vt = VT_BSTR;
  v.bstrVal = text;
  return v;
}
inline VARIANT earlyValue(LONG number) {
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = number;
  return v;
}
inline VARIANT earlyValue(double number) {
  VARIANT v{};
  v.vt = VT_R8;
  v.dblVal = number;
  return v;
}
inline VARIANT earlyValue(VARIANT_BOOL flag) {
  VARIANT v{};
  v.vt = VT_BOOL;
  v.boolVal = flag;
  return v;
}
inline VARIANT earlyValue(const VARIANT& value) { return value; }
// An object passed in (borrowed), the null object for null.
inline VARIANT earlyValue(IDispatch* object) {
  VARIANT v{};
  v.vt = VT_DISPATCH;
  v.pdispVal = object;
  return v;
}
// By-reference places.
inline VARIANT earlyValue(double* place) {
  VARIANT v{};
  v.vt = VT_BYREF | VT_R8;
  v.byref = place;
  return v;
}
inline VARIANT earlyValue(VARIANT_BOOL* place) {
  VARIANT v{};
  v.vt = VT_BYREF | VT_BOOL;
  v.byref = place;
  return v;
}
inline VARIANT earlyValue(LONG* place) {
  VARIANT v{};
  v.vt = VT_BYREF | VT_I4;
  v.byref = place;
  return v;
}
inline VARIANT earlyValue(VARIANT* place) {
  VARIANT v{};
  v.vt = VT_BYREF | VT_VARIANT;
  v.byref = place;
  return v;
}

// ---- the result into the method's out value ----

inline HRESULT earlyResult(const VARIANT& result, BSTR* out) {
  *out = nullptr;
  if (result.vt == VT_EMPTY) return S_OK;
  if (result.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
  *out = SysAllocStringLen(result.bstrVal, SysStringLen(result.bstrVal));
  return S_OK;
}
inline HRESULT earlyResult(const VARIANT& result, VARIANT* out) {
  VariantInit(out);
  return VariantCopy(out, &result);
}
template <class T>
HRESULT earlyScalar(const VARIANT& result, VARTYPE type, T* out, T VARIANT::*field) {
  *out = T{};
  if (result.vt == VT_EMPTY) return S_OK;
  _variant_t converted;
  const HRESULT status = VariantChangeType(&converted, &result, 0, type);
  if (SUCCEEDED(status)) *out = converted.*field;
  return status;
}
inline HRESULT earlyResult(const VARIANT& result, LONG* out) {
  return earlyScalar(result, VT_I4, out, &VARIANT::lVal);
}
inline HRESULT earlyResult(const VARIANT& result, double* out) {
  return earlyScalar(result, VT_R8, out, &VARIANT::dblVal);
}
inline HRESULT earlyResult(const VARIANT& result, VARIANT_BOOL* out) {
  return earlyScalar(result, VT_BOOL, out, &VARIANT::boolVal);
}
// An object as it came (its IDispatch): null for the null object.
inline HRESULT earlyResult(const VARIANT& result, IDispatch** out) {
  *out = nullptr;
  if (result.vt != VT_DISPATCH && result.vt != VT_UNKNOWN)
    return result.vt == VT_EMPTY ? S_OK : DISP_E_TYPEMISMATCH;
  if (!result.punkVal) return S_OK;
  return result.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}
// An object of the interface I (its `iid`): null for the null object.
template <class I>
HRESULT earlyResult(const VARIANT& result, I** out) {
  *out = nullptr;
  if (result.vt != VT_DISPATCH && result.vt != VT_UNKNOWN)
    return result.vt == VT_EMPTY ? S_OK : DISP_E_TYPEMISMATCH;
  if (!result.punkVal) return S_OK;
  return result.punkVal->QueryInterface(I::iid, reinterpret_cast<void**>(out));
}

// The view of an early-bound interface I over an object of the stand-in: its IUnknown and
// IDispatch are the object's; its methods call slot().
template <class I>
class autoViewC : public I {
 public:
  explicit autoViewC(autoObjectC& object) : object_(object) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return object_.dispatch()->QueryInterface(iid, out);
  }
  ULONG AddRef() override { return object_.dispatch()->AddRef(); }
  ULONG Release() override { return object_.dispatch()->Release(); }
  HRESULT GetTypeInfoCount(UINT* count) override { return object_.dispatch()->GetTypeInfoCount(count); }
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return object_.dispatch()->GetTypeInfo(index, locale, info);
  }
  HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    return object_.dispatch()->GetIDsOfNames(reserved, names, count, locale, ids);
  }
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* arguments,
                 VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override {
    return object_.dispatch()->Invoke(member, reserved, locale, flags, arguments, result, exception,
                                      argumentError);
  }

 protected:
  // The call of slot with the arguments; out (may be null: no result) receives the result.
  template <class Out, class... Arguments>
  HRESULT slot(int32_t number, Out* out, Arguments... arguments) {
    if constexpr (!std::is_same_v<Out, void>)
      if (!out) return E_POINTER;
    const std::vector<VARIANT> values{earlyValue(arguments)...};
    _variant_t result;
    HRESULT status = object_.invokeSlot(I::iid, number, values, &result);
    if constexpr (!std::is_same_v<Out, void>) {
      if (SUCCEEDED(status)) {
        const HRESULT written = earlyResult(result, out);
        if (FAILED(written)) status = written;
      } else {
        *out = Out{};
      }
    }
    return status;
  }
  autoObjectC& object_;
};

// Adds a view (a class on autoViewC) to the object, which keeps it and deletes it with itself.
// QueryInterface answers it for View::iid and for each of also: the identifiers of one object
// whose interfaces share one function table.
template <class View, class... Also>
void attachView(autoObjectC& object, const Also&... also) {
  View* view = new View(object);
  const std::shared_ptr<IUnknown> held(view, [](IUnknown* kept) { delete static_cast<View*>(kept); });
  object.addView(View::iid, held);
  (object.addView(also, held), ...);
}

// ---- for tests: the raw function-table entry at a slot, called with empty arguments ----

template <class A>
struct probeArgumentS {
  std::remove_cv_t<A> value{};
  A get() { return value; }
};
template <class T>
struct probeArgumentS<T*> {
  T held{};
  T* get() { return &held; }
  ~probeArgumentS() {
    if constexpr (std::is_same_v<T, BSTR>) {
      SysFreeString(held);
    } else if constexpr (std::is_same_v<T, VARIANT>) {
      VariantClear(&held);
    } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<IUnknown, std::remove_pointer_t<T>>) {
      if (held) held->Release();
    }
  }
};

// An object argument (an interface pointer passed in): the null object.
template <class T>
requires std::is_base_of_v<IUnknown, T>
struct probeArgumentS<T*> {
  T* get() { return nullptr; }
};

// A text argument: the null text (a text of no characters).
template <>
struct probeArgumentS<BSTR> {
  BSTR get() { return nullptr; }
};

// Calls the entry at position slot of the function table of object's interface I as the method
// M of I would be called (its type from M), each argument empty; answers the call's status.
template <class I, class... A>
HRESULT probeSlot(IUnknown* object, int32_t slot, HRESULT (I::*)(A...)) {
  I* typed = nullptr;
  if (FAILED(object->QueryInterface(I::iid, reinterpret_cast<void**>(&typed))) || !typed)
    return E_NOINTERFACE;
  using entryT = HRESULT (*)(I*, A...);
  void** table = *reinterpret_cast<void***>(typed);
  const auto entry = reinterpret_cast<entryT>(table[slot]);
  std::tuple<probeArgumentS<A>...> arguments;
  const HRESULT status = std::apply([&](auto&... held) { return entry(typed, held.get()...); }, arguments);
  typed->Release();
  return status;
}

}  // namespace cadauto
