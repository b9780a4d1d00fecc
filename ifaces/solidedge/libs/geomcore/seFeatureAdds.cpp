// The argument lists of the Solid Edge feature adds (seFeatureAdds.h).
#include "solidedge/seFeatureAdds.h"

#include "solidedge/seCallArguments.h"

namespace selink {

// Lays out the positional arguments of the feature add calls and returns the raw VARIANT answer.
// The caller chooses the target collection and the dispatch id, so one function serves each add
// that takes the same list. Profiles and extents come from the caller's structures, and constants
// fill the other slots; as arguments are matched by position, none may be dropped or moved.
_variant_t callExtrusionAdd(IDispatch* target, DISPID id, const featureProfilesS& profiles,
                            const featureExtentS& first, const featureExtentS& second) {
  long keyPointFlags = 1;
  // The variant refers to the local, so keyPointFlags must outlive the call; both extents share
  // it.
  const _variant_t flags = byReference(VT_I4, &keyPointFlags);
  // Three profile arguments come first, then sixteen per extent, which puts first.type at position
  // 4 and second.type at position 20.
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
  // Here four arguments precede the extents and each extent takes only five, without offset or
  // treatment slots: second.type is at position 10.
  const _variant_t none = noObject();
  return callById(
      target, id, DISPATCH_METHOD,
      {integer(profiles.count), byReference(VT_ARRAY | VT_DISPATCH, profiles.array), _variant_t(axis),
       integer(profiles.side), integer(first.type), integer(first.side), _variant_t(first.extent), none,
       flags, integer(second.type), integer(second.side), _variant_t(second.extent), none, flags});
}
_variant_t callSweepAdd(IDispatch* target, DISPID id, const sweepProfilesS& profiles) {
  // The cast selects the IDispatch constructor of _variant_t, which gives a null VT_DISPATCH; a
  // bare nullptr would be ambiguous.
  const _variant_t none(static_cast<IDispatch*>(nullptr)), i44 = integer(44), i50 = integer(50), r0(0.0);
  const _variant_t left = missing();
  return callById(target, id, DISPATCH_METHOD,
                  {integer(profiles.sketches), profiles.profiles, profiles.curveTypes, profiles.startPoints,
                   _variant_t(), integer(1), i44, r0, none, i44, r0, none, i50, r0, i50, r0, left, left});
}

}  // namespace selink
