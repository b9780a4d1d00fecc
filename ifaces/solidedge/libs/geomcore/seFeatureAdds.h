// The long argument lists of the Solid Edge feature adds: extrusions, revolutions and sweeps,
// called by dispatch id on a feature collection. A failing call raises _com_error.
#pragma once

#include "solidedge/seFeatures.h"
#include "solidedge/seLink.h"

namespace selink {

// The 35 arguments of an extrusion add: the profiles (count, array by reference, plane side); per
// extent its type, side, depth, key point (none), key-point flags (by reference to an integer
// holding 1), face (none), offset side 44, offset 0.0, treatment, draft side, draft angle, 0, 44,
// 44, 0.0, 0.0.
_variant_t callExtrusionAdd(IDispatch* target, DISPID id, const featureProfilesS& profiles,
                            const featureExtentS& first, const featureExtentS& second);
// The 14 arguments of a revolution add: the profiles' count and array, the axis, the plane side,
// then per extent its type, side, angle, key point (none) and key-point flags (as above).
_variant_t callRevolutionAdd(IDispatch* target, DISPID id, const featureProfilesS& profiles, IDispatch* axis,
                             const featureExtentS& first, const featureExtentS& second);

// The 18 arguments of a sweep add: the number of sketches, the profiles, the curve types, the
// start points, an empty VARIANT, then 1, 44, 0.0, none, 44, 0.0, none, 50, 0.0, 50, 0.0 and the
// two optional arguments left out.
_variant_t callSweepAdd(IDispatch* target, DISPID id, const sweepProfilesS& profiles);

}  // namespace selink
