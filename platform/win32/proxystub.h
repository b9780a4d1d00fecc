// Early-bound interfaces across processes. A proxy of an object another process serves answers
// IUnknown and IDispatch itself; any other interface crosses through the proxy and stub of its
// identifier, found as Windows finds them: the class CoRegisterPSClsid registered in process for
// the interface, else the one the default value of Software\Classes\Interface\{iid}\ProxyStubClsid32
// names (an in-process class, CLSID\{...}\InprocServer32). Its class object answers
// IID_IQuilProxyStubFactory. An interface without either answers E_NOINTERFACE.
//
// An interface's proxy packs each method's arguments as variants and sends them with the method's
// slot (its place in the function table); the stub in the serving process unpacks them and calls
// the slot. The templates below make both from the interface's method declarations:
//   class fooProxyC final : public win32::proxyBaseC<IFoo> {
//     using proxyBaseC::proxyBaseC;
//     HRESULT GetName(LONG index, BSTR* name) override { return call(7, index, name); }
//   };
//   case 7: return win32::callStub(target, &IFoo::GetName, arguments);
// The kinds that cross: LONG, double, VARIANT_BOOL, BSTR and VARIANT by value; pointers to them
// by reference (the caller's value goes and the new one comes back), the last one as the method's
// out value (the caller receives it without its old content being looked at); interface pointers
// (IDispatch*, IUnknown* or an interface with a static member iid) passed in, which the callee
// receives as the same object (a proxy in the other process, the object itself back home); and
// out objects (a pointer to an interface pointer) at any place, each received like the out value.
// When the call fails, its out objects and its out value are left empty.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "win32/objbase.h"
#include "win32/oleauto.h"

// How a proxy's methods reach the object in the other process (the serving process's stub).
struct IQuilCallChannel {
  // Calls slot of the proxy's interface there; arguments as DISPPARAMS holds them (last argument
  // first, none named). By-reference arguments receive what the callee left in them.
  // RPC_S_SERVER_UNAVAILABLE once the server has gone.
  virtual HRESULT CallSlot(ULONG slot, DISPPARAMS* arguments) = 0;

 protected:
  ~IQuilCallChannel() = default;
};

inline constexpr IID IID_IQuilProxyStubFactory{
    0x5C0A7E11, 0x9D2B, 0x4F61, {0xA4, 0x3E, 0x21, 0x7B, 0x0C, 0x55, 0x9E, 0x02}};

// The class object of a proxy-stub class.
struct IQuilProxyStubFactory : IUnknown {
  // The proxy of the interface iid: its IUnknown and IDispatch methods go to outer (the object's
  // proxy, which outlives it), its own to channel (which outlives it too). *proxy: the interface
  // pointer, without a reference of its own; *inner: the proxy's one reference, whose Release
  // destroys it. E_NOINTERFACE for an interface the class does not know.
  virtual HRESULT CreateProxy(IDispatch* outer, REFIID iid, IQuilCallChannel* channel, IUnknown** inner,
                              void** proxy) = 0;
  // Calls slot of server, a pointer to the interface iid, with the arguments its proxy packed.
  // E_NOTIMPL for a slot the class does not serve, DISP_E_BADPARAMCOUNT or DISP_E_TYPEMISMATCH
  // for arguments that do not fit the method.
  virtual HRESULT CallStub(REFIID iid, void* server, ULONG slot, DISPPARAMS* arguments) = 0;
};

// Registers, for this process, the proxy-stub class of an interface (its class object registered
// by CoRegisterClassObject, or an in-process server).
QUILWIN32_SYS_API HRESULT CoRegisterPSClsid(REFIID iid, REFCLSID clsid);
// The proxy-stub class of an interface: registered in process, else from the registry (per
// module, as CLSIDFromProgID). REGDB_E_IIDNOTREG when neither names one.
HRESULT CoGetPSClsid(REFIID iid, CLSID* clsid);

// The process-wide part: the class registered by CoRegisterPSClsid (REGDB_E_IIDNOTREG for
// another); and the factory of an interface's proxy and stub, from that class or else from the
// finders the modules of the process installed (each module's static part installs one, which
// reads its registry). E_NOINTERFACE when none knows the interface.
using LPFNFINDPROXYSTUB = HRESULT (*)(REFIID iid, IQuilProxyStubFactory** factory);
QUILWIN32_SYS_API HRESULT QuilComFindPSClsid(REFIID iid, CLSID* clsid);
QUILWIN32_SYS_API HRESULT QuilComFindProxyStub(REFIID iid, IQuilProxyStubFactory** factory);
QUILWIN32_SYS_API void QuilComAddProxyStubFinder(LPFNFINDPROXYSTUB finder);
QUILWIN32_SYS_API void QuilComRemoveProxyStubFinder(LPFNFINDPROXYSTUB finder);

namespace win32 {

// ---- the kinds of the values that cross ----

// The variant type a value of the kind crosses as; VT_EMPTY for a kind that does not cross.
template <class T>
inline constexpr VARTYPE proxyKindOf = VT_EMPTY;
template <>
inline constexpr VARTYPE proxyKindOf<LONG> = VT_I4;
template <>
inline constexpr VARTYPE proxyKindOf<double> = VT_R8;
template <>
inline constexpr VARTYPE proxyKindOf<VARIANT_BOOL> = VT_BOOL;
template <>
inline constexpr VARTYPE proxyKindOf<BSTR> = VT_BSTR;
template <>
inline constexpr VARTYPE proxyKindOf<VARIANT> = VT_VARIANT;
template <class T>
struct proxyKindS {
  static constexpr bool known = proxyKindOf<T> != VT_EMPTY;
  static constexpr VARTYPE vt = proxyKindOf<T>;
};

template <class I>
concept remoteInterface = std::is_base_of_v<IUnknown, I>;

template <remoteInterface I>
constexpr const IID& interfaceIdOf() {
  if constexpr (std::is_same_v<I, IDispatch>)
    return IID_IDispatch;
  else if constexpr (std::is_same_v<I, IUnknown>)
    return IID_IUnknown;
  else
    return I::iid;
}
template <remoteInterface I>
constexpr VARTYPE interfaceKindOf() {
  return std::is_base_of_v<IDispatch, I> ? VT_DISPATCH : VT_UNKNOWN;
}

// The value slot of a variant of the kind (by-value kinds; VARIANT is the variant itself).
template <class T>
T* valueIn(VARIANT& v) {
  if constexpr (std::is_same_v<T, VARIANT>)
    return &v;
  else
    return reinterpret_cast<T*>(&v.llVal);
}

// ---- the proxy side: one argument as it is sent, and what comes back ----

template <class A, bool last>
struct proxyArgumentS {
  static_assert(proxyKindS<A>::known, "a kind that does not cross");
  A value;
  proxyArgumentS(A given) : value(given) {}
  VARIANT pack() {
    VARIANT v;
    VariantInit(&v);
    if constexpr (std::is_same_v<A, VARIANT>) {
      v = value;
    } else {
      v.vt = proxyKindS<A>::vt;
      *valueIn<A>(v) = value;
    }
    return v;
  }
  HRESULT done(HRESULT status) { return status; }
  void empty() {}
};

// An object passed in: it goes as itself (the callee's process receives a proxy of it, or the
// object itself when it is one of that process's own).
template <remoteInterface I, bool last>
struct proxyArgumentS<I*, last> {
  I* object;
  proxyArgumentS(I* given) : object(given) {}
  VARIANT pack() {
    VARIANT v;
    VariantInit(&v);
    v.vt = interfaceKindOf<I>();
    if constexpr (std::is_base_of_v<IDispatch, I>)
      v.pdispVal = object;
    else
      v.punkVal = object;
    return v;
  }
  HRESULT done(HRESULT status) { return status; }
  void empty() {}
};

// A pointer before the last argument: the caller's place goes by reference.
template <class T>
requires proxyKindS<T>::known struct proxyArgumentS<T*, false> {
  T* place;
  proxyArgumentS(T* given) : place(given) {}
  VARIANT pack() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | proxyKindS<T>::vt;
    v.byref = place;
    return v;
  }
  HRESULT done(HRESULT status) { return place ? status : E_POINTER; }
  void empty() {}
};

// The out value: sent empty, received into place.
template <class T>
requires proxyKindS<T>::known struct proxyArgumentS<T*, true> {
  T* place;
  VARIANT held{};
  proxyArgumentS(T* given) : place(given) {}
  VARIANT pack() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | proxyKindS<T>::vt;
    v.byref = valueIn<T>(held);
    held.vt = proxyKindS<T>::vt == VT_VARIANT ? VARTYPE{VT_EMPTY} : proxyKindS<T>::vt;
    return v;
  }
  HRESULT done(HRESULT status) {
    if (!place) {
      VariantClear(&held);
      return E_POINTER;
    }
    if (FAILED(status)) {
      VariantClear(&held);
      *place = T{};
      if constexpr (std::is_same_v<T, VARIANT>) VariantInit(place);
      return status;
    }
    *place = *valueIn<T>(held);
    return status;
  }
  // A later part failed the call: what was received goes.
  void empty() {
    if (!place) return;
    if constexpr (std::is_same_v<T, VARIANT>)
      VariantClear(place);
    else if constexpr (std::is_same_v<T, BSTR>)
      SysFreeString(*place);
    *place = T{};
    if constexpr (std::is_same_v<T, VARIANT>) VariantInit(place);
  }
};

// An out object, at any place: sent empty, received into place as its interface.
template <remoteInterface I, bool last>
struct proxyArgumentS<I**, last> {
  I** place;
  IUnknown* held = nullptr;
  proxyArgumentS(I** given) : place(given) {}
  VARIANT pack() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | interfaceKindOf<I>();
    v.byref = &held;
    return v;
  }
  HRESULT done(HRESULT status) {
    IUnknown* got = held;
    held = nullptr;
    if (!place) {
      if (got) got->Release();
      return E_POINTER;
    }
    *place = nullptr;
    if (SUCCEEDED(status) && got) {
      const HRESULT asked = got->QueryInterface(interfaceIdOf<I>(), reinterpret_cast<void**>(place));
      if (FAILED(asked)) status = asked;
    }
    if (got) got->Release();
    return status;
  }
  void empty() {
    if (!place || !*place) return;
    (*place)->Release();
    *place = nullptr;
  }
};

// The base of an interface's proxy: IUnknown and IDispatch are the object's proxy's.
template <class I>
class proxyBaseC : public I {
 public:
  using interfaceT = I;
  proxyBaseC(IDispatch* outer, IQuilCallChannel* channel) : outer_(outer), channel_(channel) {}
  virtual ~proxyBaseC() = default;
  HRESULT QueryInterface(REFIID iid, void** object) override { return outer_->QueryInterface(iid, object); }
  ULONG AddRef() override { return outer_->AddRef(); }
  ULONG Release() override { return outer_->Release(); }
  HRESULT GetTypeInfoCount(UINT* count) override { return outer_->GetTypeInfoCount(count); }
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return outer_->GetTypeInfo(index, locale, info);
  }
  HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    return outer_->GetIDsOfNames(reserved, names, count, locale, ids);
  }
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* arguments,
                 VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override {
    return outer_->Invoke(member, reserved, locale, flags, arguments, result, exception, argumentError);
  }

 protected:
  // Sends the call of slot with the arguments as the method declares them.
  template <class... A>
  HRESULT call(ULONG slot, A... arguments) {
    return packed(slot, std::index_sequence_for<A...>{}, arguments...);
  }

 private:
  template <size_t... K, class... A>
  HRESULT packed(ULONG slot, std::index_sequence<K...>, A... arguments) {
    constexpr size_t n = sizeof...(A);
    std::tuple<proxyArgumentS<A, K + 1 == n>...> parts{arguments...};
    VARIANT values[n == 0 ? 1 : n];
    ((values[n - 1 - K] = std::get<K>(parts).pack()), ...);
    DISPPARAMS parameters{values, nullptr, static_cast<UINT>(n), 0};
    HRESULT status = channel_->CallSlot(slot, &parameters);
    ((status = std::get<K>(parts).done(status)), ...);
    // A part that failed after others received theirs (an out object of an interface it does
    // not answer): the caller gets none of them.
    if (FAILED(status)) (std::get<K>(parts).empty(), ...);
    return status;
  }
  IDispatch* outer_;
  IQuilCallChannel* channel_;
};

// The inner reference of a proxy made by CreateProxy: its Release destroys the proxy.
template <class P>
class proxyInnerC final : public IUnknown {
 public:
  explicit proxyInnerC(P* proxy) : proxy_(proxy) {}
  HRESULT QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override {
    delete proxy_;
    delete this;
    return 0;
  }

 private:
  P* proxy_;
};

// Makes the proxy class P of an interface for CreateProxy.
template <class P>
HRESULT makeProxy(IDispatch* outer, IQuilCallChannel* channel, IUnknown** inner, void** proxy) {
  P* made = new P(outer, channel);
  *inner = new proxyInnerC<P>(made);
  *proxy = static_cast<typename P::interfaceT*>(made);
  return S_OK;
}

// ---- the stub side: one argument as the method takes it ----

template <class A>
struct stubArgumentS {
  static_assert(proxyKindS<A>::known, "a kind that does not cross");
  A value{};
  bool take(VARIANT& v) {
    if constexpr (std::is_same_v<A, VARIANT>) {
      value = v;
      return true;
    } else {
      if (v.vt != proxyKindS<A>::vt) return false;
      value = *valueIn<A>(v);
      return true;
    }
  }
  A get() { return value; }
  void done() {}
};
template <class T>
requires proxyKindS<T>::known struct stubArgumentS<T*> {
  T* place = nullptr;
  bool take(VARIANT& v) {
    if (v.vt != (VT_BYREF | proxyKindS<T>::vt) || !v.byref) return false;
    place = static_cast<T*>(v.byref);
    return true;
  }
  T* get() { return place; }
  void done() {}
};
// An object passed in, asked for its interface; null crosses as null.
template <remoteInterface I>
struct stubArgumentS<I*> {
  I* held = nullptr;
  bool take(VARIANT& v) {
    if (v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) return false;
    IUnknown* object = v.vt == VT_DISPATCH ? v.pdispVal : v.punkVal;
    return !object || SUCCEEDED(object->QueryInterface(interfaceIdOf<I>(), reinterpret_cast<void**>(&held)));
  }
  I* get() { return held; }
  void done() {
    if (held) held->Release();
    held = nullptr;
  }
};
template <remoteInterface I>
struct stubArgumentS<I**> {
  IUnknown** place = nullptr;
  I* held = nullptr;
  bool take(VARIANT& v) {
    if (v.vt != (VT_BYREF | interfaceKindOf<I>()) || !v.byref) return false;
    place = static_cast<IUnknown**>(v.byref);
    return true;
  }
  I** get() { return &held; }
  void done() {
    if (!place) {
      if (held) held->Release();
      return;
    }
    if (*place) (*place)->Release();
    *place = held;
  }
};

// Calls method of target with the arguments a proxy of its interface packed.
template <class I, class C, class... A>
HRESULT callStub(I* target, HRESULT (C::*method)(A...), DISPPARAMS* arguments) {
  static_assert(std::is_base_of_v<C, I>);
  constexpr size_t n = sizeof...(A);
  if (!target || !arguments || arguments->cArgs != n || arguments->cNamedArgs != 0 ||
      (n && !arguments->rgvarg))
    return DISP_E_BADPARAMCOUNT;
  std::tuple<stubArgumentS<std::remove_cv_t<A>>...> parts;
  bool fits = true;
  size_t k = 0;
  std::apply([&](auto&... part) { ((fits = fits && part.take(arguments->rgvarg[n - 1 - k++])), ...); },
             parts);
  const HRESULT status =
      fits ? std::apply([&](auto&... part) { return (target->*method)(part.get()...); }, parts)
           : DISP_E_TYPEMISMATCH;
  std::apply([](auto&... part) { (part.done(), ...); }, parts);
  return status;
}

// A proxy-stub class object over a table of interfaces: each with the function that makes its
// proxy and the one that calls its stub.
struct proxyStubEntryS {
  IID iid;
  HRESULT (*createProxy)(IDispatch* outer, IQuilCallChannel* channel, IUnknown** inner, void** proxy);
  HRESULT (*callStub)(void* server, ULONG slot, DISPPARAMS* arguments);
};

// The class object; static, never counted (as a module's class objects are).
class proxyStubFactoryC final : public IQuilProxyStubFactory {
 public:
  proxyStubFactoryC(const proxyStubEntryS* entries, size_t count) : entries_(entries), count_(count) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IQuilProxyStubFactory)) return E_NOINTERFACE;
    *object = static_cast<IQuilProxyStubFactory*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateProxy(IDispatch* outer, REFIID iid, IQuilCallChannel* channel, IUnknown** inner,
                      void** proxy) override {
    if (!outer || !channel || !inner || !proxy) return E_POINTER;
    *inner = nullptr;
    *proxy = nullptr;
    const proxyStubEntryS* entry = find(iid);
    return entry ? entry->createProxy(outer, channel, inner, proxy) : E_NOINTERFACE;
  }
  HRESULT CallStub(REFIID iid, void* server, ULONG slot, DISPPARAMS* arguments) override {
    const proxyStubEntryS* entry = find(iid);
    if (!entry) return E_NOINTERFACE;
    return server ? entry->callStub(server, slot, arguments) : E_POINTER;
  }

 private:
  const proxyStubEntryS* find(REFIID iid) const {
    for (size_t k = 0; k < count_; ++k)
      if (IsEqualIID(entries_[k].iid, iid)) return &entries_[k];
    return nullptr;
  }
  const proxyStubEntryS* entries_;
  size_t count_;
};

}  // namespace win32
