#include "QuilMetaApi/m3dgeom/featPatternGeom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/m3dgeom/featPatternNumeric.h"

namespace {

constexpr double kPi = 3.141592653589793;
const vec2dT kXAxis(1, 0);

// The points after the first, from the last back to the second: the order every test visits
// them in, which decides the order of angles, spacings and indexes.
template <class F>
void forEachLaterPoint(const patternPointListT& points, F&& visit) {
  for (uint32_t k = points.count(); k > 1; --k) visit(points[k - 1]);
}

// Ascending by passes of neighbour swaps until a pass swaps nothing.
void sortByNeighbourSwaps(patternIndexListT& indexes) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (uint32_t k = 0; k + 1 < indexes.count(); ++k) {
      if (indexes[k] > indexes[k + 1]) {
        const int32_t held = indexes[k];
        indexes[k] = indexes[k + 1];
        indexes[k + 1] = held;
        swapped = true;
      }
    }
  }
}

int32_t isIdentityOrder(const patternIndexListT& indexes) {
  for (uint32_t k = 0; k < indexes.count(); ++k) {
    if (indexes[k] != static_cast<int32_t>(k)) return 0;
  }
  return 1;
}

// isOrdered of both detectors: the given list, or without one what detect fills (0 when it fails).
template <class D>
int32_t isOrderedOrDetected(const patternIndexListT* indexes, D&& detect) {
  if (indexes) return isIdentityOrder(*indexes);
  patternIndexListT own;
  return detect(own) ? isIdentityOrder(own) : 0;
}

double gcdOf(const std::vector<double>& values) {
  return floatGcd(static_cast<int32_t>(values.size()), values.data());
}

// The grid positions along one direction: (int)(extent / spacing + 1.5), 1 for a spacing of 0.
// The quotient is compared with the limit before it is converted, since a tiny spacing gives a
// value no int holds; such a count reads as INT_MAX. True when the count is at most limit.
bool gridCount(double extent, double spacing, int32_t limit, int32_t& count) {
  if (spacing == 0) {
    count = 1;
    return 1 <= limit;
  }
  const double positions = extent / spacing + 0.5 + 1;
  count = positions < static_cast<double>(INT_MAX) ? static_cast<int32_t>(positions) : INT_MAX;
  return positions < static_cast<double>(limit) + 1;
}

// Whether the two points lie at least the tolerance (degrees) apart on the circle about centre,
// either way round. Three points collinear within the tolerance have bisectors that meet far
// away, if at all, and from there two of them look alike.
bool apartOnCircle(const vec2dT& centre, const vec2dT& p, const vec2dT& q, double tolerance) {
  const double angle = angleBetween2d(p - centre, q - centre);
  return std::min(angle, 360 - angle) >= tolerance;  // false for a point that is not a number
}

}  // namespace

// Collecting the points ---------------------------------------------------------------------------

featPatternGeomDetectionBaseC::featPatternGeomDetectionBaseC(const m3dFeatPatternC& pattern, int32_t include)
    : includeBase(include) {
  points.removeAll();
  vec2dT reference;
  const m3dFeatPatternSketchC sketch = pattern.getPatternSketch();
  if (includeBase) {
    const matrixC4x4<double> toPlane = sketch.getPlaneMatrix().invertRigid();
    const vectorC3d<double> base = toPlane.transformPoint(
        pattern.getBaseFeature().getPoint3d().get(metaObjectVirtualDataBaseC::ATTRVALUEREF));
    reference = vec2dT(base.x, base.y);
    if (!points.add(reference)) return;
  }
  const patternPointListT sketchPoints = sketch.getSketchPoints().getPoints();
  for (uint32_t k = 0; k < sketchPoints.count(); ++k) {
    const vec2dT& p = sketchPoints[k];
    if (std::fabs(p.x - reference.x) <= 1e-6 && std::fabs(p.y - reference.y) <= 1e-6) continue;
    if (!points.add(p)) {
      points.clear();
      return;
    }
  }
}

// Circular patterns -------------------------------------------------------------------------------

featPatternGeomCircleC::featPatternGeomCircleC(const m3dFeatPatternC& pattern, int32_t include, double tol)
    : featPatternGeomDetectionBaseC(pattern, include), tolerance(tol) {
  featPatternGeomCircleC::reset();
}

void featPatternGeomCircleC::reset() {
  valid = 0;
  radius = -1;
  counterclockwise = 1;
  pitch = 0;
}

int32_t featPatternGeomCircleC::evaluate() {
  const uint32_t n = points.count();
  if (n < 3) {
    valid = 0;
    return 0;
  }
  const vec2dT a = points[n - 1];
  const vec2dT b = points[n - 2];
  const vec2dT c = points[n - 3];
  if (!circleThrough3Points(a, b, c, centre)) {
    valid = 0;
    return 0;
  }
  radius = (a - centre).length();
  if (!apartOnCircle(centre, a, b, tolerance) || !apartOnCircle(centre, b, c, tolerance) ||
      !apartOnCircle(centre, a, c, tolerance)) {
    valid = 0;
    return 0;
  }
  for (uint32_t k = n - 3; k > 0; --k) {
    vec2dT other;
    if (!circleThrough3Points(a, b, points[k - 1], other) || (other - centre).length() > 1e-6) {
      valid = 0;
      return 0;
    }
  }
  const double step = computeAngularPitch();
  // A pitch of 0 would make every later division by it meaningless, whatever the tolerance.
  if (step < tolerance || !(step > 0)) {
    valid = 0;
    return 0;
  }
  pitch = step;
  valid = 1;
  return 1;
}

double featPatternGeomCircleC::computeAngularPitch() {
  const double first = angleBetween2d(kXAxis, getFirstPoint() - centre);
  std::vector<double> angles;
  forEachLaterPoint(points, [&](const vec2dT& p) {
    double angle = angleBetween2d(kXAxis, p - centre) - first;
    if (angle < 0) angle += 360;
    angles.push_back(angle);
  });
  const double forward = gcdOf(angles);
  for (double& angle : angles) angle = 360 - angle;
  const double backward = gcdOf(angles);
  if (forward < tolerance && backward < tolerance) return 0;
  if (forward - backward > -1e-6) {
    counterclockwise = 1;
    return forward;
  }
  counterclockwise = 0;
  return backward;
}

int32_t featPatternGeomCircleC::detect(patternIndexListT& indexes) const {
  indexes.removeAll();
  if (!valid || !includeBase) return 0;
  const vec2dT first = getFirstPoint() - centre;
  if (!indexes.add(0)) return 0;
  bool onPitch = true;
  bool complete = true;
  forEachLaterPoint(points, [&](const vec2dT& p) {
    if (!onPitch || !complete) return;
    double angle = angleBetween2d(first, p - centre);
    if (!counterclockwise) angle = 360 - angle;
    const double r = snappedRemainder(angle, pitch);
    const double position = std::ceil(angle / pitch - 0.5);
    // A position no int holds (a tiny pitch) counts as off the pitch.
    if ((std::fabs(r - pitch) < tolerance || std::fabs(r) < tolerance) &&
        position < static_cast<double>(INT_MAX)) {
      complete = indexes.add(static_cast<int32_t>(position));
    } else {
      onPitch = false;
    }
  });
  if (!onPitch || !complete) return 0;
  sortByNeighbourSwaps(indexes);
  return 1;
}

int32_t featPatternGeomCircleC::isOrdered(const patternIndexListT* indexes) const {
  return isOrderedOrDetected(indexes, [this](patternIndexListT& own) { return detect(own); });
}

int32_t featPatternGeomCircleC::getInstanceCount() const {
  patternIndexListT own;
  (void)detect(own);
  return own.isEmpty() ? 0 : own[own.count() - 1] + 1;
}

// Linear patterns ---------------------------------------------------------------------------------

featPatternGeomLinearC::featPatternGeomLinearC(const m3dFeatPatternC& pattern, int32_t include)
    : featPatternGeomDetectionBaseC(pattern, include) {
  featPatternGeomLinearC::reset();
}

void featPatternGeomLinearC::reset() {
  valid = 0;
  firstSpacing = 1.0;
  secondSpacing = 1.0;
}

int32_t featPatternGeomLinearC::evaluate() {
  if (!includeBase) return 0;
  const vec2dT base = getFirstPoint();
  std::vector<double> directions;
  forEachLaterPoint(points, [&](const vec2dT& p) {
    double d = angleBetween2d(kXAxis, p - base);
    const double f = std::fmod(d, 1);
    if (f < 1e-6) {
      d = std::floor(d);
    } else if (f > 0.999999) {
      d = std::ceil(d);
    }
    directions.push_back(d);
  });
  const int32_t n = static_cast<int32_t>(directions.size());
  shellSortDoubles(directions.data(), n);
  // Without further points both directions start at 0 (the counts then fail the test).
  double d1 = n ? directions.front() : 0;
  double d2 = n ? directions.back() : 0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (directions[i + 1] - directions[i] > 180) {
      d1 = directions[i];
      d2 = directions[i + 1];
      break;
    }
  }
  const double apart = std::fabs(d1 - d2);
  // One row, or a row through the base: the second direction is perpendicular to it.
  if (apart < 1e-6 || (apart > 179.999999 && apart < 180.000001)) d2 = d1 + 90;
  firstDirection = vec2dT(std::cos(d1 * kPi / 180), std::sin(d1 * kPi / 180));
  secondDirection = vec2dT(std::cos(d2 * kPi / 180), std::sin(d2 * kPi / 180));
  double extent1 = 0;
  double extent2 = 0;
  firstSpacing = computeSpacing(secondDirection, firstDirection, extent1);
  if (firstSpacing < 0) return 0;
  secondSpacing = computeSpacing(firstDirection, secondDirection, extent2);
  if (secondSpacing < 0) return 0;
  const auto tooFine = [](double spacing) { return spacing > 0 && spacing < 1e-6; };
  if (tooFine(firstSpacing) || tooFine(secondSpacing)) return 0;
  const bool firstFits = gridCount(extent1, firstSpacing, 4 * n, firstCount);
  const bool secondFits = gridCount(extent2, secondSpacing, 4 * n, secondCount);
  if (!firstFits || !secondFits) return 0;
  valid = 1;
  return 1;
}

double featPatternGeomLinearC::computeSpacing(const vec2dT& slide, const vec2dT& axis, double& extent) const {
  const vec2dT base = getFirstPoint();
  std::vector<double> positions;
  bool behind = false;
  forEachLaterPoint(points, [&](const vec2dT& p) {
    if (behind) return;
    vec2dT meet = p;
    (void)intersectLines2d(base, base + axis, p, p + slide, meet);
    const double h = (meet - base).dot(axis);
    if (h < -1e-6) {
      behind = true;
    } else {
      positions.push_back(h);
    }
  });
  if (behind) return -1;
  shellSortDoubles(positions.data(), static_cast<int32_t>(positions.size()));
  extent = positions.empty() ? 0 : positions.back();
  return gcdOf(positions);
}

int32_t featPatternGeomLinearC::detectWithReference(patternIndexListT& indexes) const {
  if (!valid) return 0;
  indexes.removeAll();
  const vec2dT base = getFirstPoint();
  bool complete = indexes.add(0);
  forEachLaterPoint(points, [&](const vec2dT& p) {
    if (!complete) return;
    const double g = obliqueDistance(base, secondDirection, firstDirection, p);
    const double h = obliqueDistance(base, firstDirection, secondDirection, p);
    const int32_t i = firstSpacing == 0 ? 0 : static_cast<int32_t>(g / firstSpacing + 0.5);
    const int32_t j = secondSpacing == 0 ? 0 : static_cast<int32_t>(h / secondSpacing + 0.5);
    complete = indexes.add(i + j * firstCount);
  });
  if (!complete) return 0;
  sortByNeighbourSwaps(indexes);
  return 1;
}

int32_t featPatternGeomLinearC::isOrdered(const patternIndexListT* indexes) const {
  return isOrderedOrDetected(indexes, [this](patternIndexListT& own) { return detectWithReference(own); });
}
