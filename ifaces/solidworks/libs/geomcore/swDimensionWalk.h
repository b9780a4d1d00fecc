// The walk over a document's dimensions that the native check-in reads and the check-out writes:
// the features from the document's first one on, each feature's own display dimensions unless it
// is a "MateGroup", and the display dimensions of each of its sub-features (also under a
// "MateGroup"); and a dimension's variable name. A failing SolidWorks call raises _com_error and
// ends the walk.
#pragma once

#include <functional>

#include "QuilCore/loader/mzComString.h"
#include "solidworks/swtools.h"

namespace swcom {

// Visits each feature whose display dimensions are variables, in the walk's order.
void forEachDimensionedFeature(ISwModelDoc* document, const std::function<void(ISwFeature*)>& visit);
// Visits the dimension of each display dimension of the feature, from the first on (display
// dimensions without one are passed over).
void forEachDimension(ISwFeature* feature, const std::function<void(ISwDimension*)>& visit);
// The dimension's full name cut before its last "@" ("D1@Sketch1" is "D1").
mzComStringC dimensionVariableName(ISwDimension* dimension);

}  // namespace swcom
