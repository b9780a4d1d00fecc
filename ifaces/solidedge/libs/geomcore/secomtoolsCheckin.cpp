// Typed members of the variables and family tables the native check-in reads.
#include "secomtools.h"

namespace secomtools {

namespace variables {
dispPtrT queryAll(IDispatch* variables) {
  return dispatchOf(
      callById(variables, 27, DISPATCH_METHOD, {_variant_t(_bstr_t(u"*")), missing(), missing(), missing()}));
}
int32_t listCount(IDispatch* list) { return getLong(list, 50); }
dispPtrT listItem(IDispatch* list, int32_t i) { return itemAt(list, 0, i); }
}  // namespace variables

namespace dimension {
_bstr_t name(IDispatch* dimension) { return getText(dimension, 17495); }
double value(IDispatch* dimension) { return getDouble(dimension, 0); }
int32_t type(IDispatch* dimension) { return getLong(dimension, 3); }
}  // namespace dimension

namespace variableObject {
_bstr_t formula(IDispatch* variable) { return getText(variable, 5); }
_bstr_t text(IDispatch* variable) { return getText(variable, 16); }
_bstr_t name(IDispatch* variable) { return getText(variable, 12); }
double value(IDispatch* variable) { return getDouble(variable, 3); }
int32_t unitsType(IDispatch* variable) { return getLong(variable, 2); }
}  // namespace variableObject

namespace partFamily {
int32_t variableCount(IDispatch* members) { return getLong(members, 13); }
int32_t count(IDispatch* members) { return getLong(members, 5); }
dispPtrT variable(IDispatch* members, int32_t index) { return dispatchOf(getPropertyAt(members, 14, index)); }
dispPtrT item(IDispatch* members, int32_t index) { return itemAt(members, 0, index); }
_bstr_t memberName(IDispatch* member) { return getText(member, 13); }
dispPtrT memberVariable(IDispatch* member, int32_t k) { return dispatchOf(getPropertyAt(member, 18, k)); }
double memberValue(IDispatch* member, int32_t k) { return static_cast<double>(getPropertyAt(member, 17, k)); }
}  // namespace partFamily

namespace assemblyFamily {
int32_t variableCount(IDispatch* members) { return getLong(members, 12); }
int32_t count(IDispatch* members) { return getLong(members, 3); }
dispPtrT item(IDispatch* members, int32_t index) { return itemAt(members, 0, index); }
_bstr_t memberName(IDispatch* member) { return getText(member, 9); }
void apply(IDispatch* members, const _bstr_t& name) {
  (void)callById(members, 6, DISPATCH_METHOD, {_variant_t(name)});
}
dispPtrT variable(IDispatch* members, int32_t index) { return dispatchOf(getPropertyAt(members, 11, index)); }
}  // namespace assemblyFamily

namespace document {
dispPtrT partFamilyMembers(IDispatch* doc) { return dispatchOf(getProperty(doc, 24687)); }
dispPtrT assemblyFamilyMembers(IDispatch* doc) { return dispatchOf(getProperty(doc, 24596)); }
bool isAssemblyFamily(IDispatch* doc) { return static_cast<bool>(getProperty(doc, 24597)); }
bool setting74(IDispatch* doc) { return static_cast<bool>(getProperty(doc, 74)); }
void operation34(IDispatch* doc) { (void)callById(doc, 34, DISPATCH_METHOD); }
dispPtrT windows(IDispatch* doc) { return dispatchOf(getProperty(doc, 48)); }
}  // namespace document

namespace window {
_bstr_t caption(IDispatch* window) { return getText(window, 16389); }
}  // namespace window

}  // namespace secomtools
