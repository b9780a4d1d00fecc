// The members of the Solid Edge reference-plane classes (seRefPlanes.h).
#include "solidedge/seRefPlanes.h"

#include "solidedge/seCallArguments.h"

using namespace selink;

namespace {
// A method filling one array of three doubles.
void fillThree(IDispatch* object, DISPID id, double (&values)[3]) {
  // The call fills the array behind out, not values itself.
  doubleArrayRefC out;
  (void)callById(object, id, DISPATCH_METHOD, {out.reference()});
  // Reached only when the call succeeded; after a _com_error the caller's three doubles are
  // unchanged.
  out.copyTo(values);
}
}  // namespace

namespace secomtools {

namespace referenceGeometry {
// The returned variant is converted to LONG by _variant_t, which raises _com_error when it holds
// nothing convertible.
int32_t count(IDispatch* items) {
  return static_cast<LONG>(callById(items, ids.count, DISPATCH_PROPERTYGET));
}
dispPtrT item(IDispatch* items, int32_t index) {
  return dispatchOf(callById(items, ids.item, DISPATCH_METHOD, {_variant_t(static_cast<long>(index))}));
}
}  // namespace referenceGeometry

namespace refPlane {
void putVisible(IDispatch* plane, bool visible) {
  (void)callById(plane, ids.visible, DISPATCH_PROPERTYPUT, {vbool(visible)});
}

void normal(IDispatch* plane, double (&normal)[3]) { fillThree(plane, ids.normal, normal); }
void rootPoint(IDispatch* plane, double (&point)[3]) { fillThree(plane, ids.rootPoint, point); }
}  // namespace refPlane

namespace refPlanes {
// Arguments go by position: plane, distance and side, then four optional ones. The missing()
// entries before and after third keep it in sixth place of seven; dropping one would shift it into
// another parameter.
dispPtrT addParallelByDistance(IDispatch* planes, IDispatch* plane, double distance, int32_t side,
                               int32_t third) {
  return dispatchOf(callById(planes, ids.addParallelByDistance, DISPATCH_METHOD,
                             {_variant_t(plane), _variant_t(distance), integer(side), missing(), missing(),
                              integer(third), missing()}));
}

// The object variants hold references of their own until the call is over. The pivot is passed on
// as the caller built it, so its type is the caller's choice.
dispPtrT addNormalToCurve(IDispatch* planes, IDispatch* curve, int32_t end, IDispatch* system,
                          int32_t orientation, const _variant_t& pivot) {
  return dispatchOf(callById(
      planes, ids.addNormalToCurve, DISPATCH_METHOD,
      {_variant_t(curve), integer(end), _variant_t(system), integer(orientation), pivot, missing()}));
}
}  // namespace refPlanes

}  // namespace secomtools
