// Typed members the sweep handler calls: the swept protrusions and cutouts of a part's model, with
// the ids Solid Edge gives them. A failing call raises _com_error, a null object
// _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/secomtools.h"

namespace secomtools {

// The profiles of a sweep as its adds take them: the number of sketches and three VARIANTs, each
// holding an array: the profiles (VT_DISPATCH), one curve type for each profile (VT_I4) and one
// start point for each sketch (VT_VARIANT, each an array of two doubles).
struct sweepProfilesS {
  int32_t sketches;
  const _variant_t& profiles;
  const _variant_t& curveTypes;
  const _variant_t& startPoints;
};

namespace models {
// A new model whose first feature is the swept protrusion (the 18 arguments, below).
dispPtrT addSweptProtrusion(IDispatch* models, const sweepProfilesS& profiles);  // 242
}  // namespace models
namespace model {
dispPtrT sweptProtrusions(IDispatch* model);  // 24
dispPtrT sweptCutouts(IDispatch* model);      // 25
}  // namespace model
// The add of the swept protrusion and cutout collections, with the arguments of the model's add.
namespace sweptFeatures {
dispPtrT add(IDispatch* collection, const sweepProfilesS& profiles);  // 12
}  // namespace sweptFeatures

// The 18 arguments of a sweep add: the number of sketches, the profiles, the curve types, the
// start points, an empty VARIANT, then 1, 44, 0.0, none, 44, 0.0, none, 50, 0.0, 50, 0.0 and the
// two optional arguments left out.
_variant_t callSweepAdd(IDispatch* target, DISPID id, const sweepProfilesS& profiles);

}  // namespace secomtools
