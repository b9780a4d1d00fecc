// Typed members the native check-out writes through.
#include "solidedge/secomtoolsCheckout.h"

namespace secomtools::checkout {

namespace {

// Any answer of the call is dropped, so a failure shows only as the _com_error that callById
// raises. With the default empty list a member without arguments needs just the object and the id.
void method(IDispatch* object, DISPID id, std::initializer_list<_variant_t> arguments = {}) {
  (void)callById(object, id, DISPATCH_METHOD, arguments);
}
// For an indexed property the list holds the index first and the new value last, as putMemberValue
// passes them.
void put(IDispatch* object, DISPID id, std::initializer_list<_variant_t> arguments) {
  (void)callById(object, id, DISPATCH_PROPERTYPUT, arguments);
}

}  // namespace

namespace variables {
dispPtrT query(IDispatch* variables, const _bstr_t& name) {
  // The three missing() arguments hold the places of the optional parameters, so the call still
  // passes four arguments and the name stays the first.
  return dispatchOf(
      callById(variables, 27, DISPATCH_METHOD, {_variant_t(name), missing(), missing(), missing()}));
}
}  // namespace variables

namespace dimension {
void putValue(IDispatch* dimension, double value) { put(dimension, 0, {_variant_t(value)}); }
}  // namespace dimension

namespace variableObject {
void putValue(IDispatch* variable, double value) { put(variable, 3, {_variant_t(value)}); }
}  // namespace variableObject

namespace partFamily {
dispPtrT add(IDispatch* members, const _bstr_t& after, const _bstr_t& name) {
  return dispatchOf(callById(members, 11, DISPATCH_METHOD, {_variant_t(after), _variant_t(name)}));
}
void putMemberValue(IDispatch* member, int32_t k, double value) {
  put(member, 17, {integer(k), _variant_t(value)});
}
void operation26(IDispatch* member) { method(member, 26); }
void putPath(IDispatch* member, const _bstr_t& path) { put(member, 32, {_variant_t(path)}); }
void writeDocument(IDispatch* member) { method(member, 30); }
}  // namespace partFamily

namespace assemblyFamily {
dispPtrT add(IDispatch* members, const _bstr_t& name) {
  return dispatchOf(callById(members, 4, DISPATCH_METHOD, {_variant_t(name)}));
}
void remove(IDispatch* members, const _bstr_t& name) { method(members, 5, {_variant_t(name)}); }
void operation13(IDispatch* members, bool value) { method(members, 13, {vbool(value)}); }
void writeDocument(IDispatch* members, const _bstr_t& name, const _bstr_t& path) {
  method(members, 7, {_variant_t(name), _variant_t(path)});
}
// The variable is passed as the object itself, not by its name, so the caller must look it up
// first.
void setMemberValue(IDispatch* member, IDispatch* variable, double value) {
  method(member, 6, {_variant_t(variable), _variant_t(value)});
}
}  // namespace assemblyFamily

namespace propertySets {
void save(IDispatch* sets) { method(sets, 5); }
}  // namespace propertySets

namespace document {
void saveCopy(IDispatch* doc, const _bstr_t& path) { method(doc, 36, {_variant_t(path)}); }
void closeWithoutSaving(IDispatch* doc) {
  // The cast to short picks the constructor that makes a 16-bit integer VARIANT; a plain 0 would
  // go over as a 4-byte integer and a bool as VARIANT_BOOL.
  method(doc, 6, {_variant_t(static_cast<short>(0)), missing(), missing()});
}
}  // namespace document

}  // namespace secomtools::checkout
