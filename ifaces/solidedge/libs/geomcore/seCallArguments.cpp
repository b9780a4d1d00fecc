// The arguments the Solid Edge class members build for their calls.
#include "solidedge/seCallArguments.h"

namespace selink {

_variant_t byReference(VARTYPE type, void* place) {
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = static_cast<VARTYPE>(VT_BYREF | type);
  argument.byref = place;
  return _variant_t(argument);
}

_variant_t arrayByReference(SAFEARRAY** place) { return byReference(VT_ARRAY | VT_R8, place); }

_variant_t callExtrusionAdd(IDispatch* target, DISPID id, const featureProfilesS& profiles,
                            const featureExtentS& first, const featureExtentS& second) {
  long keyPointFlags = 1;
  const _variant_t flags = byReference(VT_I4, &keyPointFlags);
  const _variant_t none = noObject(), i0 = integer(0), i44 = integer(44), r0(0.0);
  // clang-format off
  return callById(target, id, DISPATCH_METHOD,
                  {integer(profiles.count), byReference(VT_ARRAY | VT_DISPATCH, profiles.array),
                   integer(profiles.side),
                   integer(first.type), integer(first.side), _variant_t(first.extent), none, flags, none, i44, r0,
                   integer(first.treatment), integer(first.draftSide), _variant_t(first.draftAngle),
                   i0, i44, i44, r0, r0,
                   integer(second.type), integer(second.side), _variant_t(second.extent), none, flags, none, i44,
                   r0, integer(second.treatment), integer(second.draftSide), _variant_t(second.draftAngle),
                   i0, i44, i44, r0, r0});
  // clang-format on
}

_variant_t callRevolutionAdd(IDispatch* target, DISPID id, const featureProfilesS& profiles, IDispatch* axis,
                             const featureExtentS& first, const featureExtentS& second) {
  long keyPointFlags = 1;
  const _variant_t flags = byReference(VT_I4, &keyPointFlags);
  const _variant_t none = noObject();
  return callById(
      target, id, DISPATCH_METHOD,
      {integer(profiles.count), byReference(VT_ARRAY | VT_DISPATCH, profiles.array), _variant_t(axis),
       integer(profiles.side), integer(first.type), integer(first.side), _variant_t(first.extent), none,
       flags, integer(second.type), integer(second.side), _variant_t(second.extent), none, flags});
}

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
  std::vector<LONG> held(values.begin(), values.end());
  return arrayOf(VT_I4, static_cast<ULONG>(held.size()),
                 [&](LONG k) { return static_cast<void*>(&held[k]); });
}

_variant_t callSweepAdd(IDispatch* target, DISPID id, const sweepProfilesS& profiles) {
  const _variant_t none(static_cast<IDispatch*>(nullptr)), i44 = integer(44), i50 = integer(50), r0(0.0);
  const _variant_t left = missing();
  return callById(target, id, DISPATCH_METHOD,
                  {integer(profiles.sketches), profiles.profiles, profiles.curveTypes, profiles.startPoints,
                   _variant_t(), integer(1), i44, r0, none, i44, r0, none, i50, r0, i50, r0, left, left});
}

dispPtrT callWithPlacement(IDispatch* object, DISPID id, const _variant_t* leading,
                           const matrixC4x4<double>& placement) {
  CComSafeArray<double> array;
  QuilCadWin::matrix4x4ToSafeArray(placement, array);
  doubleArrayRefC held(array);
  if (!leading) return dispatchOf(callById(object, id, DISPATCH_METHOD, {held.reference()}));
  return dispatchOf(callById(object, id, DISPATCH_METHOD, {*leading, held.reference()}));
}

}  // namespace selink
