// The arguments the Solid Edge class members build for their calls.
#include "solidedge/seCallArguments.h"

namespace selink {

// Packs values for late-bound calls: VARIANTs that point at the caller's storage, VARIANTs that
// own a new array, and a complete call that passes a placement. The array builders give arrayOf a
// callback that yields element k. A by-reference VARIANT carries just an address and frees
// nothing, so the storage behind it must stay alive until the call has returned.
_variant_t byReference(VARTYPE type, void* place) {
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = static_cast<VARTYPE>(VT_BYREF | type);
  argument.byref = place;
  return _variant_t(argument);
}

_variant_t arrayByReference(SAFEARRAY** place) { return byReference(VT_ARRAY | VT_R8, place); }

int32_t geometryType(IDispatch* geometry) {
  long type = 0;
  if (dispatchCallC().getLongProperty(geometry, _bstr_t(u"Type"), type) != 0) return 0;
  return static_cast<int32_t>(type);
}

_variant_t objectArray(std::initializer_list<IDispatch*> objects) {
  return arrayOf(VT_DISPATCH, static_cast<ULONG>(objects.size()),
                 [&](LONG k) { return static_cast<void*>(objects.begin()[k]); });
}
_variant_t objectArray(const std::vector<IDispatch*>& objects) {
  return arrayOf(VT_DISPATCH, static_cast<ULONG>(objects.size()),
                 [&](LONG k) { return static_cast<void*>(objects[k]); });
}
_variant_t integerArray(std::initializer_list<int32_t> values) {
  // The copy gives elements of type LONG, whose addresses suit VT_I4; held must live until arrayOf
  // has copied them.
  std::vector<LONG> held(values.begin(), values.end());
  return arrayOf(VT_I4, static_cast<ULONG>(held.size()),
                 [&](LONG k) { return static_cast<void*>(&held[k]); });
}

dispPtrT callWithPlacement(IDispatch* object, DISPID id, const _variant_t* leading,
                           const matrixC4x4<double>& placement) {
  CComSafeArray<double> array;
  QuilCadWin::matrix4x4ToSafeArray(placement, array);
  // held takes the array over and destroys it even when the call throws.
  doubleArrayRefC held(array);
  if (!leading) return dispatchOf(callById(object, id, DISPATCH_METHOD, {held.reference()}));
  return dispatchOf(callById(object, id, DISPATCH_METHOD, {*leading, held.reference()}));
}

}  // namespace selink
