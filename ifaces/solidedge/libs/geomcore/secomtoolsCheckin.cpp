// Typed members of the variables and family tables the native check-in reads.
#include "secomtools.h"

namespace secomtools {

namespace {

_variant_t index4(int32_t index) { return _variant_t(static_cast<long>(index)); }
_variant_t get(IDispatch* object, DISPID id) { return callById(object, id, DISPATCH_PROPERTYGET); }
_variant_t getAt(IDispatch* object, DISPID id, int32_t index) {
  return callById(object, id, DISPATCH_PROPERTYGET, {index4(index)});
}
dispPtrT itemAt(IDispatch* object, DISPID id, int32_t index) {
  return dispatchOf(callById(object, id, DISPATCH_METHOD, {index4(index)}));
}
int32_t integer(IDispatch* object, DISPID id) { return static_cast<LONG>(get(object, id)); }
_bstr_t stringOf(IDispatch* object, DISPID id) { return static_cast<_bstr_t>(get(object, id)); }
double number(IDispatch* object, DISPID id) { return static_cast<double>(get(object, id)); }

}  // namespace

namespace variables {
dispPtrT queryAll(IDispatch* variables) {
  return dispatchOf(
      callById(variables, 27, DISPATCH_METHOD, {_variant_t(_bstr_t(u"*")), missing(), missing(), missing()}));
}
int32_t listCount(IDispatch* list) { return integer(list, 50); }
dispPtrT listItem(IDispatch* list, int32_t i) { return itemAt(list, 0, i); }
}  // namespace variables

namespace dimension {
_bstr_t name(IDispatch* dimension) { return stringOf(dimension, 17495); }
double value(IDispatch* dimension) { return number(dimension, 0); }
int32_t type(IDispatch* dimension) { return integer(dimension, 3); }
}  // namespace dimension

namespace variableObject {
_bstr_t formula(IDispatch* variable) { return stringOf(variable, 5); }
_bstr_t text(IDispatch* variable) { return stringOf(variable, 16); }
_bstr_t name(IDispatch* variable) { return stringOf(variable, 12); }
double value(IDispatch* variable) { return number(variable, 3); }
int32_t unitsType(IDispatch* variable) { return integer(variable, 2); }
}  // namespace variableObject

namespace partFamily {
int32_t variableCount(IDispatch* members) { return integer(members, 13); }
int32_t count(IDispatch* members) { return integer(members, 5); }
dispPtrT variable(IDispatch* members, int32_t index) { return dispatchOf(getAt(members, 14, index)); }
dispPtrT item(IDispatch* members, int32_t index) { return itemAt(members, 0, index); }
_bstr_t memberName(IDispatch* member) { return stringOf(member, 13); }
dispPtrT memberVariable(IDispatch* member, int32_t k) { return dispatchOf(getAt(member, 18, k)); }
double memberValue(IDispatch* member, int32_t k) { return static_cast<double>(getAt(member, 17, k)); }
}  // namespace partFamily

namespace assemblyFamily {
int32_t variableCount(IDispatch* members) { return integer(members, 12); }
int32_t count(IDispatch* members) { return integer(members, 3); }
dispPtrT item(IDispatch* members, int32_t index) { return itemAt(members, 0, index); }
_bstr_t memberName(IDispatch* member) { return stringOf(member, 9); }
void apply(IDispatch* members, const _bstr_t& name) {
  (void)callById(members, 6, DISPATCH_METHOD, {_variant_t(name)});
}
dispPtrT variable(IDispatch* members, int32_t index) { return dispatchOf(getAt(members, 11, index)); }
}  // namespace assemblyFamily

namespace document {
dispPtrT partFamilyMembers(IDispatch* doc) { return dispatchOf(get(doc, 24687)); }
dispPtrT assemblyFamilyMembers(IDispatch* doc) { return dispatchOf(get(doc, 24596)); }
bool isAssemblyFamily(IDispatch* doc) { return static_cast<bool>(get(doc, 24597)); }
bool setting74(IDispatch* doc) { return static_cast<bool>(get(doc, 74)); }
void operation34(IDispatch* doc) { (void)callById(doc, 34, DISPATCH_METHOD); }
dispPtrT windows(IDispatch* doc) { return dispatchOf(get(doc, 48)); }
}  // namespace document

namespace window {
_bstr_t caption(IDispatch* window) { return stringOf(window, 16389); }
}  // namespace window

}  // namespace secomtools
