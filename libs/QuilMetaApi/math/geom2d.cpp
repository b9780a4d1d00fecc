/*
 * Works out plane angles, line intersections, perpendicular feet and circle centres, and merges
 * touching segments in a list. The functions keep no shared state and build on each other: the
 * circle centre comes from the line intersection, and the distance overload with a foot combines
 * the two simpler helpers.
 */
#include "QuilMetaApi/math/geom2d.h"

#include <algorithm>
#include <cmath>

#include "QuilMetaApi/math/metaAngle.h"

namespace {

// Clearing tiny components keeps rounding noise on a near-axis direction from flipping the sign of
// the cross product. A zero vector stays non-finite.
vec2dT unitForAngle(const vec2dT& v) {
  vec2dT u = v.normalized();
  if (std::fabs(u.x) < 1e-8) u.x = 0;
  if (std::fabs(u.y) < 1e-8) u.y = 0;
  return u;
}

}  // namespace

double angleBetween2d(const vec2dT& a, const vec2dT& b) {
  const vec2dT u = unitForAngle(a);
  const vec2dT v = unitForAngle(b);
  double angle = std::acos(std::clamp(u.dot(v), -1.0, 1.0));
  // acos only covers 0 to 180 degrees, so the sign of the cross product picks the side: (1, 0) to
  // (0, -1) gives 90, then 270.
  if (u.cross(v) < 0) angle = 2 * metaPi - angle;
  double degrees = metaRadToDeg(angle);
  if (degrees >= 359.9999) degrees -= 359.9999;
  return degrees;
}

int32_t intersectLines2d(const vec2dT& p1, const vec2dT& p2, const vec2dT& q1, const vec2dT& q2,
                         vec2dT& out) {
  const vec2dT d1 = p2 - p1;
  const vec2dT d2 = q2 - q1;
  const double den = d1.cross(d2);
  if (den == 0) return 0;
  // The factor is the position along d1. For (0,0)–(2,0) and (1,-1)–(1,1) it is 2 / 4, giving (1,
  // 0).
  out = p1 + d1 * ((q1 - p1).cross(d2) / den);
  return 1;
}

vec2dT pointLineFoot2d(const vec2dT& point, const vec2dT& start, const vec2dT& end) {
  const vec2dT d = end - start;
  // The factor is not clamped, so the foot can lie beyond either end.
  return start + d * ((point - start).dot(d) / d.dot(d));
}

double pointLineDistance2d(const vec2dT& point, const vec2dT& start, const vec2dT& end) {
  const vec2dT d = end - start;
  return std::fabs(d.cross(point - start)) / d.length();
}

double pointLineDistance2d(const vec2dT& point, const vec2dT& start, const vec2dT& end, vec2dT& foot) {
  foot = pointLineFoot2d(point, start, end);
  return pointLineDistance2d(point, start, end);
}

int32_t circleThrough3Points(const vec2dT& a, const vec2dT& b, const vec2dT& c, vec2dT& centre) {
  const vec2dT m1 = (a + b) * 0.5;
  const vec2dT m2 = (b + c) * 0.5;
  return intersectLines2d(m1, m1 + (b - a).perpendicular(), m2, m2 + (c - b).perpendicular(), centre);
}

void joinTouchingLines2d(segment2dList& lines) {
  constexpr double kTouch = 1e-10;
  auto same = [](const vec2dT& p, const vec2dT& q) { return p.isEqual(q, kTouch); };
  for (int64_t i = static_cast<int64_t>(lines.count()) - 1; i >= 0; --i) {
    const uint32_t si = static_cast<uint32_t>(i);
    for (int64_t j = static_cast<int64_t>(lines.count()) - 1; j >= 0; --j) {
      if (j == i) continue;
      const segment2dS a = lines[si];
      segment2dS& b = lines[static_cast<uint32_t>(j)];
      if (same(a.end, b.start)) {
        // When both ends match, i is j reversed, so j stays unchanged and only i goes.
        if (!same(a.start, b.end)) b.start = a.start;
      } else if (same(a.end, b.end)) {
        if (!same(a.start, b.start)) b.end = a.start;
      } else if (same(a.start, b.start)) {
        if (!same(a.start, b.end)) b.start = a.end;
      } else if (same(a.start, b.end)) {
        if (!same(a.end, b.start)) b.end = a.end;
      } else {
        continue;
      }
      lines.remove(si);
      break;
    }
  }
}
