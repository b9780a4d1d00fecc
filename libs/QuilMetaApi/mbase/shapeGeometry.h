// Internal helpers of the shape classes' geometry.
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/metaAngle.h"
#include "QuilMetaApi/mbase/mBaseShape2d.h"

namespace shapegeom {

// The step of a tessellation: 0 (and any step that would never advance) stands for 5 degrees.
inline double effectiveStep(double step) { return step > 0 ? step : metaDefaultStep; }

// Appends pointAt(t) for t = from, from + step, ... while t - guard < to - step (t advancing by
// repeated addition), then pointAt(to). Stops early when t no longer grows. False, points empty,
// when memory runs out.
template <class PointAt>
[[nodiscard]] bool tessellate(shapePointsT& points, double from, double to, double step, double guard,
                              PointAt&& pointAt) {
  bool complete = true;
  for (double t = from; complete && t - guard < to - step; t += step) {
    complete = points.add(pointAt(t));
    if (t + step == t) break;
  }
  if (complete && points.add(pointAt(to))) return true;
  points.removeAll();
  return false;
}

// Adds turn to value while it is below limit; stops when adding no longer changes it.
inline double addTurnsWhileBelow(double value, double limit, double turn) {
  while (value < limit && value + turn != value) value += turn;
  return value;
}
inline double addTurnsWhileNotAbove(double value, double limit, double turn) {
  while (limit >= value && value + turn != value) value += turn;
  return value;
}

}  // namespace shapegeom
