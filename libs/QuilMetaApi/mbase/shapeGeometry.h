// Internal helpers of the shape classes' geometry.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "QuilMetaApi/math/metaAngle.h"
#include "QuilMetaApi/mbase/mBaseShape2d.h"

namespace shapegeom {

// The step of a tessellation: 0 (and any step that would never advance) stands for 5 degrees.
inline double effectiveStep(double step) { return step > 0 ? step : metaDefaultStep; }

// The most steps a tessellation takes: a drawing needs no finer curve (a step of 0.0055 degrees
// over a whole turn), and a step a caller asks for that would take more is widened to fit.
inline constexpr double kMaxTessellationSteps = 65536;

// Appends pointAt(t) for t = from, from + step, ... while t - guard < to - step (t advancing by
// repeated addition), then pointAt(to). Stops early when t no longer grows. The step is at least
// (to - from) / kMaxTessellationSteps. False, points empty, when memory runs out.
template <class PointAt>
[[nodiscard]] bool tessellate(shapePointsT& points, double from, double to, double step, double guard,
                              PointAt&& pointAt) {
  step = std::max(step, (to - from) / kMaxTessellationSteps);
  bool complete = true;
  for (double t = from; complete && t - guard < to - step; t += step) {
    complete = points.add(pointAt(t));
    if (t + step == t) break;
  }
  if (complete && points.add(pointAt(to))) return true;
  points.removeAll();
  return false;
}

// A value more than one turn below limit is first raised by whole turns to within one turn of it
// (by the remainder), so that the loops below add at most one turn more whatever the distance.
inline double withinOneTurnBelow(double value, double limit, double turn) {
  return limit - value > turn ? limit - std::fmod(limit - value, turn) : value;
}

// Adds turn to value while it is below limit; stops when adding no longer changes it.
inline double addTurnsWhileBelow(double value, double limit, double turn) {
  value = withinOneTurnBelow(value, limit, turn);
  while (value < limit && value + turn != value) value += turn;
  return value;
}
inline double addTurnsWhileNotAbove(double value, double limit, double turn) {
  value = withinOneTurnBelow(value, limit, turn);
  while (limit >= value && value + turn != value) value += turn;
  return value;
}

// The angle in degrees brought into [0, 360).
inline double withinTurn(double degrees) {
  double r = std::fmod(degrees, 360);
  if (r < 0) r += 360;
  return r < 360 ? r : 0;  // a tiny negative remainder rounds up to a whole turn
}

// The angle itself when it lies within a turn of 0, else brought into [0, 360): the place on
// the curve stays, and a huge angle keeps its precision in the trigonometric functions.
inline double withinTurnOfZero(double degrees) {
  return degrees > -360 && degrees < 360 ? degrees : withinTurn(degrees);
}

}  // namespace shapegeom
