// The members of the Solid Edge occurrence classes (seOccurrences.h).
#include "solidedge/seOccurrences.h"

#include "solidedge/seCallArguments.h"

using namespace selink;

namespace {
// A property put has no value to hand back, so the result is dropped. Failures still show, because
// the call raises _com_error.
void putBoolean(IDispatch* object, DISPID id, bool value) {
  (void)callById(object, id, DISPATCH_PROPERTYPUT, {vbool(value)});
}
}  // namespace

namespace secomtools {

namespace occurrences {
dispPtrT addWithMatrix(IDispatch* occurrences, const _bstr_t& file, const matrixC4x4<double>& placement) {
  // Passed by address, so this variant has to stay alive until the call returns; a temporary in
  // the argument list would not offer an address to take.
  const _variant_t name(file);
  return callWithPlacement(occurrences, ids.addWithMatrix, &name, placement);
}
}  // namespace occurrences

namespace occurrence {
void putIncludeInBom(IDispatch* occurrence, bool included) {
  putBoolean(occurrence, ids.includeInBom, included);
}
void putSetting54(IDispatch* occurrence, bool value) { putBoolean(occurrence, ids.setting54, value); }

bool subassembly(IDispatch* occurrence) {
  // The call returns a variant, and the cast uses its conversion to bool, which raises _com_error
  // for a value that cannot be converted.
  return static_cast<bool>(callById(occurrence, ids.subassembly, DISPATCH_PROPERTYGET));
}
dispPtrT parent(IDispatch* occurrence) { return getObject(occurrence, ids.parent); }
}  // namespace occurrence

namespace assemblyPlanes {
int32_t count(IDispatch* planes) {
  return static_cast<LONG>(callById(planes, ids.count, DISPATCH_PROPERTYGET));
}
dispPtrT item(IDispatch* planes, int32_t index) {
  // The cast to long gives the index the variant type VT_I4.
  return dispatchOf(callById(planes, ids.item, DISPATCH_METHOD, {_variant_t(static_cast<long>(index))}));
}
}  // namespace assemblyPlanes

namespace assemblyPlane {
void putVisible(IDispatch* plane, bool visible) { putBoolean(plane, ids.visible, visible); }
}  // namespace assemblyPlane

}  // namespace secomtools
