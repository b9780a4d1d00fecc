// The Solid Edge classes of family tables: the part family's members and one member, the
// assembly family's members and one member. Each class's members with the dispatch ids Solid Edge
// gives them, as one table beside them; every index is a 4-byte integer, texts are strings, values
// are in SI units. A failing call raises _com_error, a null object _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/seLateBound.h"

namespace secomtools {

namespace partFamily {
// The members collection.
inline constexpr struct {
  DISPID item = 0;
  DISPID count = 5;
  DISPID add = 11;
  DISPID variableCount = 13;
  DISPID variable = 14;
} ids{};
// One member.
inline constexpr struct {
  DISPID name = 13;
  DISPID value = 17;
  DISPID variable = 18;
  DISPID operation26 = 26;
  DISPID writeDocument = 30;
  DISPID path = 32;
} memberIds{};
inline int32_t variableCount(IDispatch* members) { return getLong(members, ids.variableCount); }
inline int32_t count(IDispatch* members) { return getLong(members, ids.count); }
// From 1.
inline dispPtrT variable(IDispatch* members, int32_t index) {
  return getObjectAt(members, ids.variable, index);
}
inline dispPtrT item(IDispatch* members, int32_t index) { return itemAt(members, ids.item, index); }
// A new member of the name after the member after.
inline dispPtrT add(IDispatch* members, const _bstr_t& after, const _bstr_t& name) {
  return dispatchOf(callById(members, ids.add, DISPATCH_METHOD, {_variant_t(after), _variant_t(name)}));
}
inline _bstr_t memberName(IDispatch* member) { return getText(member, memberIds.name); }
// k from 1.
inline dispPtrT memberVariable(IDispatch* member, int32_t k) {
  return getObjectAt(member, memberIds.variable, k);
}
inline double memberValue(IDispatch* member, int32_t k) {
  return static_cast<double>(getPropertyAt(member, memberIds.value, k));
}
inline void putMemberValue(IDispatch* member, int32_t k, double value) {
  (void)callById(member, memberIds.value, DISPATCH_PROPERTYPUT, {integer(k), _variant_t(value)});
}
inline void operation26(IDispatch* member) { (void)callById(member, memberIds.operation26, DISPATCH_METHOD); }
inline void putPath(IDispatch* member, const _bstr_t& path) {
  putProperty(member, memberIds.path, _variant_t(path));
}
inline void writeDocument(IDispatch* member) {
  (void)callById(member, memberIds.writeDocument, DISPATCH_METHOD);
}
}  // namespace partFamily

namespace assemblyFamily {
// The members collection.
inline constexpr struct {
  DISPID item = 0;
  DISPID count = 3;
  DISPID add = 4;
  DISPID remove = 5;
  DISPID apply = 6;
  DISPID writeDocument = 7;
  DISPID variable = 11;
  DISPID variableCount = 12;
  DISPID operation13 = 13;
} ids{};
// One member.
inline constexpr struct {
  DISPID setValue = 6;
  DISPID name = 9;
} memberIds{};
inline int32_t variableCount(IDispatch* members) { return getLong(members, ids.variableCount); }
inline int32_t count(IDispatch* members) { return getLong(members, ids.count); }
// From 1.
inline dispPtrT item(IDispatch* members, int32_t index) { return itemAt(members, ids.item, index); }
// Shows the member of the name.
inline void apply(IDispatch* members, const _bstr_t& name) {
  (void)callById(members, ids.apply, DISPATCH_METHOD, {_variant_t(name)});
}
// From 0.
inline dispPtrT variable(IDispatch* members, int32_t index) {
  return getObjectAt(members, ids.variable, index);
}
inline dispPtrT add(IDispatch* members, const _bstr_t& name) {
  return dispatchOf(callById(members, ids.add, DISPATCH_METHOD, {_variant_t(name)}));
}
inline void remove(IDispatch* members, const _bstr_t& name) {
  (void)callById(members, ids.remove, DISPATCH_METHOD, {_variant_t(name)});
}
inline void operation13(IDispatch* members, bool value) {
  (void)callById(members, ids.operation13, DISPATCH_METHOD, {vbool(value)});
}
inline void writeDocument(IDispatch* members, const _bstr_t& name, const _bstr_t& path) {
  (void)callById(members, ids.writeDocument, DISPATCH_METHOD, {_variant_t(name), _variant_t(path)});
}
inline _bstr_t memberName(IDispatch* member) { return getText(member, memberIds.name); }
inline void setMemberValue(IDispatch* member, IDispatch* variable, double value) {
  (void)callById(member, memberIds.setValue, DISPATCH_METHOD, {_variant_t(variable), _variant_t(value)});
}
}  // namespace assemblyFamily

}  // namespace secomtools
