// Typed members the pattern builder calls: the 2D rectangular and circular patterns drawn into a
// profile, with their defining objects and suppressed occurrences, and the model's pattern
// features; with the ids Solid Edge gives them. A failing call raises _com_error, a null object
// _com_error(E_POINTER).
#pragma once

#include <cstdint>
#include <vector>

#include "solidedge/secomtools.h"

namespace secomtools {

namespace profile {
dispPtrT rectangularPatterns2d(IDispatch* profile);  // 98
dispPtrT circularPatterns2d(IDispatch* profile);     // 99
}  // namespace profile

// The values of a rectangular 2D pattern add: corner, extent and angle, the fill kind, the counts
// along the two directions and the steps along them.
struct rectangularPattern2dS {
  double x = 0.0, y = 0.0, width = 0.0, height = 0.0, angle = 0.0;
  int32_t kind = 2;
  int32_t firstCount = 0, secondCount = 0;
  double firstSpacing = 0.0, secondSpacing = 0.0;
};
namespace rectangularPatterns2d {
// The ten values, a variant of integer type holding 0 and three omitted optional arguments.
dispPtrT add(IDispatch* patterns, const rectangularPattern2dS& pattern);  // 1
}  // namespace rectangularPatterns2d
namespace rectangularPattern2d {
// The four objects that define the pattern, returned by reference.
std::vector<dispPtrT> definingObjects(IDispatch* pattern);       // 16
int32_t rows(IDispatch* pattern);                                // 12
int32_t columns(IDispatch* pattern);                             // 13
void suppress(IDispatch* pattern, int32_t occurrence, bool on);  // 15, an indexed put
}  // namespace rectangularPattern2d

// The values of a circular 2D pattern add: centre and first position in profile coordinates, the
// direction flag, the kind, the count and the step in radians.
struct circularPattern2dS {
  double centreX = 0.0, centreY = 0.0, firstX = 0.0, firstY = 0.0;
  int32_t direction = 1;
  int32_t kind = 1;
  int32_t count = 0;
  double angle = 0.0;
};
namespace circularPatterns2d {
dispPtrT add(IDispatch* patterns, const circularPattern2dS& pattern);  // 6
}  // namespace circularPatterns2d
namespace circularPattern2d {
dispPtrT definingObject(IDispatch* pattern);                     // 1
int32_t count(IDispatch* pattern);                               // 6
void suppress(IDispatch* pattern, int32_t occurrence, bool on);  // 9, an indexed put
}  // namespace circularPattern2d

namespace model {
dispPtrT patterns(IDispatch* model);  // 55
}  // namespace model
namespace patterns {
// A pattern of the features (a VARIANT holding their array) along the profile, of the kind.
dispPtrT add(IDispatch* patterns, int32_t count, const _variant_t& features, IDispatch* profile,
             int32_t kind);  // 2
}  // namespace patterns
namespace pattern {
int32_t status(IDispatch* pattern);  // 13, its optional argument left out
void remove(IDispatch* pattern);     // 16, "Delete"
}  // namespace pattern

}  // namespace secomtools
