// The members of the Solid Edge coordinate-system classes (seCoordinateSystems.h).
#include "solidedge/seCoordinateSystems.h"

#include "solidedge/seCallArguments.h"

using namespace selink;

namespace secomtools {

namespace coordinateSystem {
void putVisible(IDispatch* system, bool visible) {
  (void)callById(system, ids.visible, DISPATCH_PROPERTYPUT, {vbool(visible)});
}

dispPtrT axis(IDispatch* system, int32_t index) {
  // A property with an index: read as a method too, as servers declare such members either way.
  return dispatchOf(callById(system, ids.axis, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {integer(index)}));
}
}  // namespace coordinateSystem

namespace coordinateSystems {
dispPtrT addByMatrixReference(IDispatch* systems, const matrixC4x4<double>& placement) {
  return callWithPlacement(systems, ids.addByMatrixReference, nullptr, placement);
}
}  // namespace coordinateSystems

}  // namespace secomtools
