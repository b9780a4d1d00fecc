// Typed members the sweep handler calls.
#include "solidedge/seSweepMembers.h"
#include "solidedge/seFeatures.h"
#include "solidedge/seModels.h"

namespace secomtools {

_variant_t callSweepAdd(IDispatch* target, DISPID id, const sweepProfilesS& profiles) {
  // A null object is a value of its own, VT_DISPATCH holding nullptr, and differs from missing(),
  // which marks an optional argument as left out.
  const _variant_t none(static_cast<IDispatch*>(nullptr)), i44 = integer(44), i50 = integer(50), r0(0.0);
  const _variant_t left = missing();
  return callById(target, id, DISPATCH_METHOD,
                  {integer(profiles.sketches), profiles.profiles, profiles.curveTypes, profiles.startPoints,
                   _variant_t(), integer(1), i44, r0, none, i44, r0, none, i50, r0, i50, r0, left, left});
}

namespace models {
// The protrusion is added on the models collection itself, with the same argument list as
// sweptFeatures::add; only target and id differ.
dispPtrT addSweptProtrusion(IDispatch* models, const sweepProfilesS& profiles) {
  return dispatchOf(callSweepAdd(models, ids.addSweptProtrusion, profiles));
}
}  // namespace models
namespace model {
dispPtrT sweptProtrusions(IDispatch* model) { return getObject(model, ids.sweptProtrusions); }
dispPtrT sweptCutouts(IDispatch* model) { return getObject(model, ids.sweptCutouts); }
}  // namespace model
namespace sweptFeatures {
// The collection decides what is made, as sweptProtrusions and sweptCutouts both give collections
// and one add id is used.
dispPtrT add(IDispatch* collection, const sweepProfilesS& profiles) {
  return dispatchOf(callSweepAdd(collection, ids.add, profiles));
}
}  // namespace sweptFeatures

}  // namespace secomtools
