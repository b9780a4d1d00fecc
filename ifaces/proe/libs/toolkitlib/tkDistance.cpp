// Distances between points, lines, segments, planes and triangles.

#include "proe/tkDistance.h"

#include <algorithm>
#include <cmath>

namespace {

// A point inside a triangle sees its three corners under angles that add up to this full turn;
// pointTriangleDistance compares its sum with it.
constexpr double twoPi = 2 * 3.141592653589793;

// The two of the three points farthest apart, for a plane or triangle that is only a line.
void widestPair(const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c, tkPoint3d& from, tkPoint3d& to) {
  const double ab = (b - a).length(), ac = (c - a).length(), bc = (c - b).length();
  // The pair A, B stands unless another is longer, so three equal points keep it and end in the
  // point case of pointLineDistance. For A, B, C at 0, 1 and 3 on a line the lengths are 1, 3 and
  // 2, and the pair becomes A, C.
  from = a;
  to = b;
  if (ac > ab && ac >= bc) to = c;
  if (bc > ab && bc > ac) from = b, to = c;
}

// The nearest points of the lines through A along u and C along v (unit vectors): false for
// parallel lines (the denominator exactly 0).
bool nearestParameters(const tkPoint3d& a, const tkPoint3d& u, const tkPoint3d& c, const tkPoint3d& v,
                       double& s, double& t) {
  const double b = u.dot(v), aa = u.dot(u), cc = v.dot(v);
  const tkPoint3d w = a - c;
  const double d = u.dot(w), e = v.dot(w);
  const double denom = b * b - cc * aa;
  if (denom == 0) return false;
  // With unit vectors s and t are lengths along the lines. For A = (0,0,0), u = X, C = (2,1,0), v
  // = Y: b = 0, d = -2, e = -1, denom = -1, so s = 2 and t = -1, and both lines give (2,0,0).
  s = (cc * d - e * b) / denom;
  t = (b * d - e * aa) / denom;
  return true;
}

}  // namespace

double pointLineDistance(const tkPoint3d& p, const tkPoint3d& a, const tkPoint3d& b) {
  const double length = (b - a).length();
  // Two equal points have no direction, and the division below would be by 0.
  if (length == 0) return (p - a).length();
  const tkPoint3d u = (b - a) * (1 / length);
  const tkPoint3d foot = a + u * u.dot(p - a);
  return (p - foot).length();
}

double lineLineDistance(const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c, const tkPoint3d& d) {
  if ((b - a).length() == 0) return pointLineDistance(a, c, d);
  if ((d - c).length() == 0) return pointLineDistance(c, a, b);
  const tkPoint3d u = (b - a).normalized(), v = (d - c).normalized();
  double s = 0, t = 0;
  if (nearestParameters(a, u, c, v, s, t)) return ((a + u * s) - (c + v * t)).length();
  // Parallel lines have no single nearest pair; the four point distances differ only by rounding,
  // so the least one serves.
  return std::min({pointLineDistance(a, c, d), pointLineDistance(b, c, d), pointLineDistance(c, a, b),
                   pointLineDistance(d, a, b)});
}

double pointSegmentDistance(const tkPoint3d& p, const tkPoint3d& a, const tkPoint3d& b) {
  const double length = (b - a).length();
  if (length == 0) return (p - a).length();
  const tkPoint3d u = (b - a) * (1 / length);
  const double t = u.dot(p - a);
  // t is how far the foot of P lies from A along the segment. For A = (0,0,0), B = (4,0,0) and P =
  // (6,3,0) it is 6, past the length 4, so B is nearest and the answer is the root of 13.
  const tkPoint3d nearest = t <= 0 ? a : t >= length ? b : a + u * t;
  return (p - nearest).length();
}

double segmentSegmentDistance(const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c,
                              const tkPoint3d& d) {
  const double lengthAB = (b - a).length(), lengthCD = (d - c).length();
  // Both segments being points is covered too, since pointSegmentDistance checks the length of the
  // segment it is given.
  if (lengthAB == 0) return pointSegmentDistance(a, c, d);
  if (lengthCD == 0) return pointSegmentDistance(c, a, b);
  const tkPoint3d u = (b - a) * (1 / lengthAB), v = (d - c) * (1 / lengthCD);
  double s = 0, t = 0;
  if (!nearestParameters(a, u, c, v, s, t))
    return std::min({pointSegmentDistance(a, c, d), pointSegmentDistance(b, c, d),
                     pointSegmentDistance(c, a, b), pointSegmentDistance(d, a, b)});
  const tkPoint3d first = s <= 0 ? a : s >= lengthAB ? b : a + u * s;
  const tkPoint3d second = t <= 0 ? c : t >= lengthCD ? d : c + v * t;
  return (first - second).length();
}

double pointPlaneDistance(const tkPoint3d& p, const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c) {
  const tkPoint3d normal = (c - a).cross(b - a);
  const double length = normal.length();
  if (length == 0) {
    tkPoint3d from, to;
    widestPair(a, b, c, from, to);
    return pointLineDistance(p, from, to);
  }
  // The sign depends on the order of A, B and C and is dropped.
  return std::fabs((p - a).dot(normal * (1 / length)));
}

double lineTriangleSpread(const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c, const tkPoint3d& d,
                          const tkPoint3d& e) {
  double spread = 1e300;
  for (const tkPoint3d* point : {&a, &b}) spread = std::min(spread, pointPlaneDistance(*point, c, d, e));
  for (const tkPoint3d* point : {&c, &d, &e}) spread = std::min(spread, pointLineDistance(*point, a, b));
  return spread;
}

double triangleTriangleSpread(const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c, const tkPoint3d& d,
                              const tkPoint3d& e, const tkPoint3d& f) {
  double spread = 1e300;
  for (const tkPoint3d* point : {&a, &b, &c}) spread = std::min(spread, pointPlaneDistance(*point, d, e, f));
  for (const tkPoint3d* point : {&d, &e, &f}) spread = std::min(spread, pointPlaneDistance(*point, a, b, c));
  return spread;
}

double pointTriangleDistance(const tkPoint3d& p, const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c) {
  const tkPoint3d normal = (b - a).cross(c - a);
  const double length = normal.length();
  const double toEdges =
      std::min({pointSegmentDistance(p, a, b), pointSegmentDistance(p, a, c), pointSegmentDistance(p, b, c)});
  if (length == 0) return toEdges;
  const tkPoint3d n = normal * (1 / length);
  // h is the signed height of P over the plane and Q its foot there. An inner Q makes |h| the
  // answer; otherwise the edges decide.
  const double h = n.dot(p) - n.dot(a);
  const tkPoint3d q = p - n * h;
  // The angles at Q between the corners; Q on a corner gives no angle and is answered by the edges.
  const auto angle = [&](const tkPoint3d& from, const tkPoint3d& to) {
    const double cosine = (from - q).normalized().dot((to - q).normalized());
    // Rounding can push the cosine just past 1, where acos gives NaN.
    return std::acos(std::clamp(cosine, -1.0, 1.0));
  };
  const double sum = angle(a, b) + angle(b, c) + angle(c, a);
  // Inside, the three angles make a full turn. On an edge one is half a turn and the others make
  // up the other half, so it counts as inside. Outside, the sum is smaller; 1e-6 absorbs rounding.
  if (std::fabs(sum) - twoPi >= -1e-6) return std::fabs(h);
  return toEdges;
}

double segmentTriangleDistance(const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c, const tkPoint3d& d,
                               const tkPoint3d& e) {
  return std::min({pointTriangleDistance(a, c, d, e), pointTriangleDistance(b, c, d, e),
                   segmentSegmentDistance(a, b, c, d), segmentSegmentDistance(a, b, c, e),
                   segmentSegmentDistance(a, b, d, e)});
}

double triangleTriangleDistance(const tkPoint3d& a, const tkPoint3d& b, const tkPoint3d& c,
                                const tkPoint3d& d, const tkPoint3d& e, const tkPoint3d& f) {
  return std::min({segmentTriangleDistance(a, b, d, e, f), segmentTriangleDistance(a, c, d, e, f),
                   segmentTriangleDistance(b, c, d, e, f)});
}
