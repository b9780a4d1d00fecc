// Sketch profiles of the Solid Edge link: the typed members the sketch and plane builders call,
// the gathering of a sketch's profiles into an array for the feature calls, and the sketch
// builder's drawing operations (declared with the data classes in seBuildData.h).
#pragma once

#include <cstdint>

#include "solidedge/seLink.h"

namespace selink {

// Kind codes of drawn elements in a keypoint chain.
constexpr int32_t kLineKind = 760091584;
constexpr int32_t kArcKind = -1654322688;

// Appends every profile of the collection (items from 1) to array, a one-dimensional array of
// VT_DISPATCH made on the first append (null until then), each with a reference of its own; a
// collection of count 0 leaves the array as it was. The caller destroys the array.
void collectProfiles(IDispatch* profiles, SAFEARRAY*& array);

}  // namespace selink
