// Typed members the sweep handler calls: the swept protrusions and cutouts of a part's model, with
// the ids Solid Edge gives them. A failing call raises _com_error, a null object
// _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/seFeatures.h"
#include "solidedge/secomtools.h"

namespace secomtools {

// The 18 arguments of a sweep add: the number of sketches, the profiles, the curve types, the
// start points, an empty VARIANT, then 1, 44, 0.0, none, 44, 0.0, none, 50, 0.0, 50, 0.0 and the
// two optional arguments left out.
_variant_t callSweepAdd(IDispatch* target, DISPID id, const sweepProfilesS& profiles);

}  // namespace secomtools
