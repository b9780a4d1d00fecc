// The proxies and stubs of the SolidWorks stand-in's early-bound interfaces, for calls across
// processes when the stand-in runs as its own program. They are made from the method lists of
// swInterfaces.h, which also make the interfaces: each method row gives its proxy method
// (win32::proxyBaseC) and its case of the stub (win32::callStub); placeholder rows give neither.
// The compiler holds the lists to the slot table (swSlotTable.h): each method row names a row of
// the table, and the lists have as many method rows as the table has rows.
// The proxy-stub class is registered as ProxyStubClsid32 of every interface (platform/cad/solidworks/
// CMakeLists.txt) and served by solidworksps.so; the program registers it in process.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

#include "cad/solidworks/swSlotTable.h"
#include "swInterfaces.h"
#include "win32/proxystub.h"

// The proxy-stub class of every interface of the stand-in.
inline constexpr CLSID swProxyStubClass{
    0x4E1F2A3B, 0x6C7D, 0x4E8F, {0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x08}};

namespace swproxy {

#define SW_PROXY_UNPAREN(...) __VA_ARGS__

// ---- the lists against the slot table ----

struct tableRowS {
  std::string_view interfaceName;
  int slot;
  std::string_view method;
};
#define SW_PROXY_TABLE_ROW(interface, slot, method, roleOnly) {#interface, slot, #method},
inline constexpr tableRowS tableRows[] = {SW_SLOT_TABLE(SW_PROXY_TABLE_ROW)};
#undef SW_PROXY_TABLE_ROW

constexpr bool inTable(std::string_view interfaceName, int slot, std::string_view method) {
  for (const tableRowS& row : tableRows)
    if (row.interfaceName == interfaceName && row.slot == slot && row.method == method) return true;
  return false;
}

// A placeholder row of a list: nothing crosses for it.
#define SW_PROXY_SKIP(n)
#define SW_PROXY_ROWS(interface, M) SW_METHODS_##interface(M, SW_PROXY_SKIP, SW_PROXY_SKIP, SW_PROXY_SKIP)

#define SW_PROXY_COUNT_ROW(slot, method, parameters, names) +1
#define SW_PROXY_COUNT_INTERFACE(interface) SW_PROXY_ROWS(interface, SW_PROXY_COUNT_ROW)
static_assert(0 SW_INTERFACES(SW_PROXY_COUNT_INTERFACE) == sizeof tableRows / sizeof tableRows[0],
              "every row of the slot table has its method row in the lists (swInterfaces.h)");
#undef SW_PROXY_COUNT_INTERFACE
#undef SW_PROXY_COUNT_ROW

// ---- proxies and stubs ----

// Whether a method's arguments cross (win32/proxystub.h): values of the kinds that cross and
// pointers to them, and an interface pointer's place only as the last, out value. A method whose
// arguments do not (objects passed in, more than one object out: a math transform's parts and a
// transform made of math vectors) is not served across processes: its proxy answers E_NOTIMPL
// without a call, and its stub answers E_NOTIMPL too.
template <class A>
inline constexpr bool crossesBefore = win32::proxyKindS<A>::known ||
                                      (std::is_pointer_v<A> &&
                                       win32::proxyKindS<std::remove_pointer_t<A>>::known);
template <class A>
inline constexpr bool crossesLast = crossesBefore<A>;
template <win32::remoteInterface I>
inline constexpr bool crossesLast<I**> = true;

template <class M>
struct crossingS;
template <class I, class... A>
struct crossingS<HRESULT (I::*)(A...)> {
  template <size_t... K>
  static constexpr bool all(std::index_sequence<K...>) {
    return ((K + 1 == sizeof...(A) ? crossesLast<A> : crossesBefore<A>)&&... && true);
  }
  static constexpr bool value = all(std::index_sequence_for<A...>{});
};

// The proxy's call of a method through send, or E_NOTIMPL for one that does not cross.
template <auto method, class F, class... A>
HRESULT crossOrRefuse(F send, A... arguments) {
  if constexpr (crossingS<decltype(method)>::value) {
    return send(arguments...);
  } else {
    (void)send;
    ((void)arguments, ...);
    return E_NOTIMPL;
  }
}
// The stub's call of a method, or E_NOTIMPL for one that does not cross.
template <auto method, class I>
HRESULT serveOrRefuse(I* target, DISPPARAMS* arguments) {
  if constexpr (crossingS<decltype(method)>::value) {
    return win32::callStub(target, method, arguments);
  } else {
    (void)target;
    (void)arguments;
    return E_NOTIMPL;
  }
}

#define SW_PROXY_METHOD(slot, method, parameters, names)                              \
  HRESULT method parameters override {                                                \
    return crossOrRefuse<&interfaceT::method>(                                        \
        [this](auto... a) { return this->call(slot, a...); } SW_PROXY_UNPAREN names); \
  }
#define SW_PROXY_STUB_CASE(slot, method, parameters, names) \
  case slot:                                                \
    return serveOrRefuse<&interfaceT::method>(target, arguments);
#define SW_PROXY_CHECK_ROW(slot, method, parameters, names) \
  static_assert(inTable(interfaceName, slot, #method),      \
                "a method row the slot table does not "     \
                "have: " #method);
#define SW_PROXY_REFUSED_ROW(slot, method, parameters, names) \
  +int {                                                      \
    !crossingS<decltype(&interfaceT::method)>::value          \
  }
#define SW_PROXY_CLASSES(interface)                                                              \
  class interface##ProxyC final : public win32::proxyBaseC<interface> {                          \
   public:                                                                                       \
    using proxyBaseC::proxyBaseC;                                                                \
    SW_PROXY_ROWS(interface, SW_PROXY_METHOD)                                                    \
  };                                                                                             \
  struct interface##StubS {                                                                      \
    using interfaceT = interface;                                                                \
    static constexpr std::string_view interfaceName = #interface;                                \
    SW_PROXY_ROWS(interface, SW_PROXY_CHECK_ROW)                                                 \
    static constexpr int refused = 0 SW_PROXY_ROWS(interface, SW_PROXY_REFUSED_ROW);             \
    static HRESULT call(void* server, ULONG slot, DISPPARAMS* arguments) {                       \
      auto* target = static_cast<interface*>(server);                                            \
      switch (slot) { SW_PROXY_ROWS(interface, SW_PROXY_STUB_CASE) default : return E_NOTIMPL; } \
    }                                                                                            \
  };
SW_INTERFACES(SW_PROXY_CLASSES)
// The methods that do not cross are the five known ones (math transform 13, math utility 15,
// part document 144, edge 37, feature 61).
#define SW_PROXY_COUNT_REFUSED(interface) +interface##StubS::refused
static_assert(0 SW_INTERFACES(SW_PROXY_COUNT_REFUSED) == 5,
              "a method whose arguments do not cross across processes (swProxyStub.h)");
#undef SW_PROXY_COUNT_REFUSED
#undef SW_PROXY_CLASSES
#undef SW_PROXY_REFUSED_ROW
#undef SW_PROXY_CHECK_ROW
#undef SW_PROXY_STUB_CASE
#undef SW_PROXY_METHOD

// One entry per identifier: a face and a component answer their second identifier with the same
// function table, so it crosses through the same proxy and stub.
#define SW_PROXY_ENTRY(interface) \
  {interface::iid, win32::makeProxy<interface##ProxyC>, interface##StubS::call},
#define SW_PROXY_ALSO_ENTRY(interface) \
  {interface::alsoIid, win32::makeProxy<interface##ProxyC>, interface##StubS::call},
inline const win32::proxyStubEntryS entries[] = {SW_INTERFACES(SW_PROXY_ENTRY) SW_PROXY_ALSO_ENTRY(ISwFace)
                                                     SW_PROXY_ALSO_ENTRY(ISwComponent)};
#undef SW_PROXY_ALSO_ENTRY
#undef SW_PROXY_ENTRY
template <class I>
inline constexpr bool hasSecondId = requires {
  I::alsoIid;
};
#define SW_PROXY_COUNT_SECOND(interface) \
  +int {                                 \
    hasSecondId<interface>               \
  }
static_assert(0 SW_INTERFACES(SW_PROXY_COUNT_SECOND) == 2,
              "every interface with a second identifier has its entry for it (swProxyStub.h)");
#undef SW_PROXY_COUNT_SECOND

// The class object of swProxyStubClass.
inline win32::proxyStubFactoryC& factory() {
  static win32::proxyStubFactoryC held(entries, sizeof entries / sizeof entries[0]);
  return held;
}

}  // namespace swproxy
