// The Solid Edge classes of a document's variables: the variable table ("Variables") and the
// lists its queries answer, dimensions and variable objects. Each class's members with the
// dispatch ids Solid Edge gives them, as one table beside them; every index is a 4-byte integer,
// texts are strings. A failing call raises _com_error, a null object _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/seLateBound.h"

namespace secomtools {

namespace variables {
inline constexpr struct {
  DISPID add = 22;
  DISPID query = 27;
  DISPID listCount = 50;
  DISPID listItem = 0;
} ids{};
// A new variable of the name with the formula, its optional argument left out.
inline dispPtrT add(IDispatch* variables, const _bstr_t& name, const _bstr_t& formula) {
  return dispatchOf(
      callById(variables, ids.add, DISPATCH_METHOD, {_variant_t(name), _variant_t(formula), missing()}));
}
// The list of every variable ("*"), three optionals left out.
inline dispPtrT queryAll(IDispatch* variables) {
  return dispatchOf(callById(variables, ids.query, DISPATCH_METHOD,
                             {_variant_t(_bstr_t(u"*")), missing(), missing(), missing()}));
}
// The list of the variables of the name, three optionals left out.
inline dispPtrT query(IDispatch* variables, const _bstr_t& name) {
  return dispatchOf(
      callById(variables, ids.query, DISPATCH_METHOD, {_variant_t(name), missing(), missing(), missing()}));
}
inline int32_t listCount(IDispatch* list) { return getLong(list, ids.listCount); }
// From 1.
inline dispPtrT listItem(IDispatch* list, int32_t i) { return itemAt(list, ids.listItem, i); }
}  // namespace variables

namespace dimension {
inline constexpr struct {
  DISPID value = 0;
  DISPID type = 3;
  DISPID name = 17495;
  DISPID variableName = 17499;
  DISPID text = 17501;
} ids{};
// The element through the dimension's interface {3F12B760-2211-11CE-9B15-08003601CEDF}; an element
// without it raises E_POINTER.
inline dispPtrT of(IDispatch* element) {
  static constexpr IID IID_Dimension{
      0x3F12B760, 0x2211, 0x11CE, {0x9B, 0x15, 0x08, 0x00, 0x36, 0x01, 0xCE, 0xDF}};
  return asInterface(element, IID_Dimension);
}
inline _bstr_t name(IDispatch* dimension) { return getText(dimension, ids.name); }
// Metres or radians.
inline double value(IDispatch* dimension) { return getDouble(dimension, ids.value); }
inline void putValue(IDispatch* dimension, double value) {
  putProperty(dimension, ids.value, _variant_t(value));
}
inline int32_t type(IDispatch* dimension) { return getLong(dimension, ids.type); }
inline void putVariableName(IDispatch* dimension, const _bstr_t& name) {
  putProperty(dimension, ids.variableName, _variant_t(name));
}
inline _bstr_t text(IDispatch* dimension) {
  return _bstr_t(callById(dimension, ids.text, DISPATCH_PROPERTYGET));
}
}  // namespace dimension

namespace variableObject {
inline constexpr struct {
  DISPID unitsType = 2;
  DISPID value = 3;
  DISPID formula = 5;
  DISPID name = 12;
  DISPID text = 16;
} ids{};
inline _bstr_t formula(IDispatch* variable) { return getText(variable, ids.formula); }
inline _bstr_t text(IDispatch* variable) { return getText(variable, ids.text); }
inline _bstr_t name(IDispatch* variable) { return getText(variable, ids.name); }
// Metres.
inline double value(IDispatch* variable) { return getDouble(variable, ids.value); }
inline void putValue(IDispatch* variable, double value) {
  putProperty(variable, ids.value, _variant_t(value));
}
inline int32_t unitsType(IDispatch* variable) { return getLong(variable, ids.unitsType); }
}  // namespace variableObject

}  // namespace secomtools
