// The members of the Solid Edge property-set class (sePropertySets.h).
#include "solidedge/sePropertySets.h"

#include "solidedge/seLink.h"

using namespace selink;

namespace secomtools {

namespace propertySets {
void save(IDispatch* sets) { (void)callById(sets, ids.save, DISPATCH_METHOD); }

int32_t count(IDispatch* sets) { return getLong(sets, ids.count); }
// The cast to long selects the _variant_t constructor that makes a VT_I4, which marks the argument
// as an index.
dispPtrT item(IDispatch* sets, int32_t index) {
  return dispatchOf(callById(sets, ids.item, DISPATCH_METHOD, {_variant_t(static_cast<long>(index))}));
}
// Uses the same dispatch id as the lookup by index; only the VT_BSTR argument makes it a lookup by
// name.
dispPtrT item(IDispatch* sets, const _bstr_t& name) {
  return dispatchOf(callById(sets, ids.item, DISPATCH_METHOD, {_variant_t(name)}));
}
_bstr_t setName(IDispatch* set) { return getText(set, ids.setName); }
void add(IDispatch* set, const _variant_t& name, const _variant_t& value) {
  (void)callById(set, ids.add, DISPATCH_METHOD, {name, value});
}
// Shares id 1 with count, so the object passed must be a property and not a set.
_bstr_t propertyName(IDispatch* property) { return getText(property, ids.propertyName); }
_variant_t value(IDispatch* property) { return callById(property, ids.value, DISPATCH_PROPERTYGET); }
void putValue(IDispatch* property, _variant_t& value) {
  // Points at the caller's variant without owning it: clearing a VT_BYREF variant frees nothing,
  // so value must outlive the call.
  _variant_t reference;
  reference.vt = VT_BYREF | VT_VARIANT;
  reference.pvarVal = &value;
  (void)callById(property, ids.value, DISPATCH_PROPERTYPUT, {reference});
}
}  // namespace propertySets

}  // namespace secomtools
