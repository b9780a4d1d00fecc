// The planar face of a Solid Edge part through a point and facing a direction.
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/vectorC3d.h"
#include "solidedge/seLink.h"

namespace selink {

// The first planar face of the part's first model body (in the order of its planar faces) whose
// plane holds the point (within 1e-6) and whose normal points the way of the axis (the unit
// vectors' dot product within 1e-6 of 1; the opposite way does not fit) goes into face; face keeps
// what it held when none fits. A face whose geometry offers no plane interface is passed over: one
// that offers only a point has no normal to compare. Any exception ends the search and is logged.
// Answers 0.
int32_t findPlaneWithPoint(IDispatch* partDocument, const vectorC3d<double>& point,
                           const vectorC3d<double>& axis, dispPtrT& face);

}  // namespace selink
