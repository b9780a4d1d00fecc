// Declaring a proxy class: its member table and descriptor come from the C++ member functions
// themselves, so argument counts, argument conversions and result storing are checked by the
// compiler. In the class:
//   static const proxyMemberDescListS descriptor;
//   const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
// In its source file:
//   constexpr auto sampleMembers = proxyMemberTable<sampleC>(
//       proxyMethod<&sampleC::add>("Add"), proxyGet<&sampleC::name>("Name"),
//       proxyPut<&sampleC::setName>("Name"));
//   const proxyMemberDescListS sampleC::descriptor = proxyDescribe<sampleC, proxyObjectC>("sampleC",
//   sampleMembers);
// Parameters may be int, int& (a script variable, written back), bool, double, mzComStringC,
// mzIDispatchC and mzComVariantC (the argument unconverted) (by value or const reference); results void, int,
// bool, double, mzComStringC, mzIDispatchC, mzComVariantC, mzComVariantArrayC or a pointer to a proxy class.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyObject.h"

namespace proxyDetail {

template <class T>
using plainT = std::remove_cvref_t<T>;

// The converted value of one parameter of type P, fetched from the argument list.
template <class P>
struct argumentT;

// Converting readings shared by the holders (proxyConvert.cpp).
int32_t toInt(const mzComVariantC& argument, int32_t pass);
// As toInt; true when the number is not 0.
bool toFlag(const mzComVariantC& argument, int32_t pass);
double toDouble(const mzComVariantC& argument, int32_t pass);
mzComStringC toText(const mzComVariantC& argument, int32_t pass);
// The same in both passes.
mzIDispatchC toObject(const mzComVariantC& argument, int32_t pass);
// Binds a write-back object to the argument (a script variable) and hands it to the entry;
// answers its integer.
int32_t& bindIntReference(proxyArgEntryS& entry);

// A parameter converted by one of the readings above.
template <class T, T (*Convert)(const mzComVariantC&, int32_t)>
struct convertedT {
  convertedT(proxyArgListC& list, int32_t index, int32_t pass) : value(Convert(list.at(index).value, pass)) {}
  const T& get() { return value; }
  T value;
};

template <>
struct argumentT<int32_t> : convertedT<int32_t, &toInt> {
  using convertedT::convertedT;
};
template <>
struct argumentT<bool> : convertedT<bool, &toFlag> {
  using convertedT::convertedT;
};
template <>
struct argumentT<double> : convertedT<double, &toDouble> {
  using convertedT::convertedT;
};
template <>
struct argumentT<mzComStringC> : convertedT<mzComStringC, &toText> {
  using convertedT::convertedT;
};
template <>
struct argumentT<mzIDispatchC> : convertedT<mzIDispatchC, &toObject> {
  using convertedT::convertedT;
};
// The argument as the script passed it, for members that convert it themselves
// (mzComVariantC::toIntChecked).
template <>
struct argumentT<mzComVariantC> {
  argumentT(proxyArgListC& list, int32_t index, int32_t) : value(list.at(index).value) {}
  const mzComVariantC& get() { return value; }
  mzComVariantC value;
};
template <>
struct argumentT<int32_t&> {
  argumentT(proxyArgListC& list, int32_t index, int32_t) : value(&bindIntReference(list.at(index))) {}
  int32_t& get() { return *value; }
  int32_t* value;
};

// A parameter type P maps to the holder of its plain type, except the reference to int.
template <class P>
using holderT = std::conditional_t<std::is_same_v<P, int32_t&>, argumentT<int32_t&>, argumentT<plainT<P>>>;

// The identity a signature records for a parameter or result of type T.
template <class T>
const std::type_info* identity() {
  if constexpr (std::is_void_v<T>) {
    return &typeid(void*);
  } else {
    return &typeid(plainT<T>*);
  }
}

void storeResult(mzComVariantC& out, int32_t value);
void storeResult(mzComVariantC& out, bool value);
void storeResult(mzComVariantC& out, double value);
void storeResult(mzComVariantC& out, const mzComStringC& value);
void storeResult(mzComVariantC& out, const mzIDispatchC& value);
void storeResult(mzComVariantC& out, const mzComVariantC& value);
void storeResult(mzComVariantC& out, const mzComVariantArrayC& value);
void storeResult(mzComVariantC& out, proxyObjectC* value);

template <class Class, class Owner, class R, class... A>
struct invokerT {
  template <auto Fn, size_t... I>
  static void call(void* self, [[maybe_unused]] proxyArgListC& list, [[maybe_unused]] proxyArgEntryS& result,
                   [[maybe_unused]] int32_t pass, std::index_sequence<I...>) {
    // Braces: the parameters are fetched and converted from the first to the last.
    std::tuple<holderT<A>...> held{holderT<A>(list, static_cast<int32_t>(I), pass)...};
    Owner* object = static_cast<Class*>(self);
    if constexpr (std::is_void_v<R>) {
      (object->*Fn)(std::get<I>(held).get()...);
      // The entry may hold the caller's earlier value: a member without a result leaves it empty.
      result.value.clear();
    } else if constexpr (std::is_pointer_v<R>) {
      storeResult(result.value, static_cast<proxyObjectC*>((object->*Fn)(std::get<I>(held).get()...)));
    } else {
      storeResult(result.value, (object->*Fn)(std::get<I>(held).get()...));
    }
  }

  template <auto Fn>
  static void invoke(void* self, proxyArgListC& list, proxyArgEntryS& result, const proxyTypeC** signature,
                     int32_t pass) {
    static const proxyTypeC types[] = {{identity<R>()}, {identity<A>()}..., {nullptr}};
    *signature = types;
    if (!self) return;
    call<Fn>(self, list, result, pass, std::index_sequence_for<A...>{});
  }
};

template <class F>
struct memberTraitsT;
template <class C, class R, class... A>
struct memberTraitsT<R (C::*)(A...)> {
  using owner = C;
  using result = R;
  static constexpr int32_t count = sizeof...(A);
  template <class Class>
  using invoker = invokerT<Class, C, R, A...>;
};
template <class C, class R, class... A>
struct memberTraitsT<R (C::*)(A...) const> {
  using owner = const C;
  using result = R;
  static constexpr int32_t count = sizeof...(A);
  template <class Class>
  using invoker = invokerT<Class, const C, R, A...>;
};

template <auto Fn>
struct memberSpecT {
  const char* name;
  uint32_t kind;
};

}  // namespace proxyDetail

// A method, a property read and a property write (one parameter) of the member function Fn.
template <auto Fn>
constexpr proxyDetail::memberSpecT<Fn> proxyMethod(const char* name) {
  return {name, proxyKindMethod};
}
template <auto Fn>
constexpr proxyDetail::memberSpecT<Fn> proxyGet(const char* name) {
  static_assert(proxyDetail::memberTraitsT<decltype(Fn)>::count == 0, "a property read takes no argument");
  return {name, proxyKindGet};
}
template <auto Fn>
constexpr proxyDetail::memberSpecT<Fn> proxyPut(const char* name) {
  static_assert(proxyDetail::memberTraitsT<decltype(Fn)>::count == 1, "a property write takes the value");
  return {name, proxyKindPut};
}

// The member table of Class, terminated; each member function must belong to Class or a base.
template <class Class, auto... Fn>
constexpr std::array<proxyMemberDescS, sizeof...(Fn) + 1> proxyMemberTable(
    proxyDetail::memberSpecT<Fn>... specs) {
  static_assert(
      (std::is_base_of_v<std::remove_const_t<typename proxyDetail::memberTraitsT<decltype(Fn)>::owner>,
                         Class> &&
       ...),
      "a member of another class");
  return {{{specs.name, specs.kind, proxyDetail::memberTraitsT<decltype(Fn)>::count,
            &proxyDetail::memberTraitsT<decltype(Fn)>::template invoker<Class>::template invoke<Fn>}...,
           {nullptr, 0, 0, nullptr}}};
}

// The null-terminated list of the base descriptors.
template <class... Bases>
struct proxyBasesT {
  static constexpr const proxyMemberDescListS* list[] = {&Bases::descriptor..., nullptr};
};

// The descriptor of Class with its scriptable bases (at least proxyObjectC) and members.
template <class Class, class... Bases, size_t N>
constexpr proxyMemberDescListS proxyDescribe(const char* name,
                                             const std::array<proxyMemberDescS, N>& members) {
  static_assert(sizeof...(Bases) > 0 && (std::is_base_of_v<Bases, Class> && ...),
                "list the scriptable bases");
  static_assert(std::is_base_of_v<proxyObjectC, Class>, "a proxy class derives from proxyObjectC");
  return {name,
          [](proxyObjectC* object) -> void* { return static_cast<Class*>(object); },
          proxyBasesT<Bases...>::list,
          members.data(),
          nullptr,
          0,
          nullptr};
}

// The names older callers know the by-reference argument by: the write-back base and the holder
// of one by-reference integer (an int32_t& parameter), which attaches to the caller's variable
// and carries the integer back when the call ends.
namespace proxy_helper {
using proxyAutoTypeCastRefHelperC = ::proxyAutoTypeCastRefHelperC;
template <class T>
requires std::is_same_v<T, int32_t>
using proxyAutoTypeCastRefHelperT = proxyDetail::argumentT<T&>;
}  // namespace proxy_helper
