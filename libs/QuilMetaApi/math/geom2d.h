// Plane geometry helpers shared by the shape classes, the sketch evaluation and the pattern
// recognition. Points and directions are vectorC2d<double>.
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/vectorC2d.h"
#include "QuilMetaApi/pageMem.h"

using vec2dT = vectorC2d<double>;

// The counter-clockwise angle in degrees from direction a to direction b, in [0, 359.9999): both
// are normalised, components below 1e-8 in magnitude count as 0, the dot product is clamped to
// [-1, 1]; a result of 359.9999 or more has 359.9999 subtracted.
double angleBetween2d(const vec2dT& a, const vec2dT& b);

// 1 and the intersection of the infinite lines p1–p2 and q1–q2 in out; 0 and out unchanged when
// the cross product of the two directions is exactly 0.
int32_t intersectLines2d(const vec2dT& p1, const vec2dT& p2, const vec2dT& q1, const vec2dT& q2, vec2dT& out);

// Distance of point from the infinite line through start and end (which must differ), and the
// foot of the perpendicular from point on that line.
double pointLineDistance2d(const vec2dT& point, const vec2dT& start, const vec2dT& end);
// The same distance, with the foot of the perpendicular in foot.
double pointLineDistance2d(const vec2dT& point, const vec2dT& start, const vec2dT& end, vec2dT& foot);
vec2dT pointLineFoot2d(const vec2dT& point, const vec2dT& start, const vec2dT& end);

// 1 and the centre of the circle through a, b and c in centre: the intersection of the
// perpendicular bisectors of a–b and b–c. 0 and centre unchanged when they are parallel (exactly
// collinear points; no tolerance).
int32_t circleThrough3Points(const vec2dT& a, const vec2dT& b, const vec2dT& c, vec2dT& centre);

// A line record of the sketch evaluation; a new one runs from (0, 0) to (0, 0).
struct segment2dS {
  vec2dT start;
  vec2dT end;
};

class segment2dList : public pageMemC<segment2dS, 8> {
 public:
  // Appends the segment from (x1, y1) to (x2, y2); answers the new count (the old one when memory
  // ran out).
  uint32_t append(double x1, double y1, double x2, double y2) {
    const uint32_t before = count();
    return add(segment2dS{{x1, y1}, {x2, y2}}) ? before + 1 : before;
  }
};

// Joins records that share an end point (within 1e-10 in each coordinate) into one record
// spanning both; the list shrinks by one per join. Records are scanned from the last one down,
// each against the others from the last one down, and the first match decides: end of i = start
// of j, end of i = end of j, start of i = start of j, start of i = end of j (in that order); j then
// spans both (unless that would make it a closed loop of zero length) and i is removed.
void joinTouchingLines2d(segment2dList& lines);
