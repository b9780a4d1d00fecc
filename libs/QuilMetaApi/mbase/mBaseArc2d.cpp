/*
 * Derives everything about a three-point arc from its stored points, since no centre, radius or
 * angle is kept. The points give the centre, the centre gives the radius and the polar angles, and
 * the order of those angles gives the direction, on which sweep, length and tessellation rest.
 * Writing a point therefore changes all of these at the next read, so code that still needs an old
 * point has to copy it first.
 */
#include "QuilMetaApi/mbase/mBaseArc2d.h"

#include <cmath>

#include "QuilMetaApi/math/geom2d.h"
#include "QuilMetaApi/mbase/shapeGeometry.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

constexpr vectorC2d<double> kXAxis(1, 0);

}  // namespace

// Only owns == 1 makes an owning view; with 0 the caller has to link or release the new element,
// as the curve conversion does.
mBaseArc2dC mBaseArc2dC::create(int32_t owns) {
  return mBaseArc2dC(metaops::newElement(metaops::utf8(getClassKey())), owns == 1);
}

vectorC2d<double> mBaseArc2dC::getFirstPoint() const { return getPoint0Obj().get(ATTRVALUEREF); }
vectorC2d<double> mBaseArc2dC::getSecondPoint() const { return getPoint1Obj().get(ATTRVALUEREF); }
vectorC2d<double> mBaseArc2dC::getThirdPoint() const { return getPoint2Obj().get(ATTRVALUEREF); }

vectorC2d<double> mBaseArc2dC::getMiddlePoint() const {
  // The result of the circle search is ignored, so this starting value is what stands when the
  // points have no circle.
  vectorC2d<double> centre(0, 0);
  (void)circleThrough3Points(getFirstPoint(), getSecondPoint(), getThirdPoint(), centre);
  return centre;
}

double mBaseArc2dC::getRad() const { return (getFirstPoint() - getMiddlePoint()).length(); }

void mBaseArc2dC::getAdjAngles(double& start, double& end) const {
  const vectorC2d<double> c = getMiddlePoint();
  start = angleBetween2d(kXAxis, getFirstPoint() - c);
  end = angleBetween2d(kXAxis, getThirdPoint() - c);
}

double mBaseArc2dC::getStartAngle() const {
  double start = 0;
  double end = 0;
  getAdjAngles(start, end);
  return start;
}

double mBaseArc2dC::getEndAngle() const {
  double start = 0;
  double end = 0;
  getAdjAngles(start, end);
  return end;
}

// Tells the direction by where the end falls relative to the start and middle angles, allowing for
// the jump from 360 to 0. Angles 350, 10, 30 pass the first test and give 0, as 30 is neither at
// most 10 nor at least 350. Angles 90, 45, 0 give 1.
int32_t mBaseArc2dC::isClockwise() const {
  double a0 = 0;
  double a2 = 0;
  getAdjAngles(a0, a2);
  const double a1 = angleBetween2d(kXAxis, getSecondPoint() - getMiddlePoint());
  if (a1 > a0) return a2 <= a1 && a2 >= a0 ? 1 : 0;
  if (a2 <= a1) return 1;
  return a2 >= a0 ? 1 : 0;
}

double mBaseArc2dC::getSegmentAngle() const {
  double s = 0;
  double e = 0;
  getAdjAngles(s, e);
  // A clockwise arc is measured from its end, so the sweep is counter-clockwise either way: 350 to
  // 30 becomes 350 to 390, which is 40.
  if (isClockwise()) std::swap(s, e);
  return shapegeom::addTurnsWhileBelow(e, s, 360) - s;
}

void mBaseArc2dC::getOrderedAngles(double& start, double& end) const {
  double s = 0;
  double e = 0;
  getAdjAngles(s, e);
  if (isClockwise()) std::swap(s, e);
  start = s;
  end = shapegeom::addTurnsWhileNotAbove(e, s, 360);
}

double mBaseArc2dC::getLength() const { return getRad() * getSegmentAngle() * metaPi / 180; }

int32_t mBaseArc2dC::getExtent(vectorC2d<double>& min, vectorC2d<double>& max) const {
  shapePointsT points;
  // The box comes from the tessellated points, not from the circle itself, so its precision
  // follows the step that 0 selects.
  getPoints(points, 0);
  return pointListExtent(points, min, max);
}

int32_t mBaseArc2dC::transf(const matrixC3x3<double>& matrix) const {
  const vectorC2d<double> p[3] = {getFirstPoint(), getSecondPoint(), getThirdPoint()};
  for (int32_t k = 0; k < 3; ++k) getPointObj(k).set(matrix.transformPoint(p[k]));
  return 1;
}

int32_t mBaseArc2dC::getPoints(shapePointsT& points, double step) const {
  points.removeAll();
  step = shapegeom::effectiveStep(step);
  const vectorC2d<double> c = getMiddlePoint();
  const double r = getRad();
  double a0 = 0;
  double a2 = 0;
  getAdjAngles(a0, a2);
  double t0 = metaDegToRad(a0);
  double t1 = metaDegToRad(a2);
  const bool clockwise = isClockwise() != 0;
  if (clockwise) std::swap(t0, t1);
  if (t1 < t0) t1 += 2 * metaPi;
  if (!shapegeom::tessellate(points, t0, t1, step, 1e-8,
                             [&](double t) { return c + vectorC2d<double>(std::cos(t), std::sin(t)) * r; })) {
    return 0;
  }
  if (clockwise) {
    // Tessellated from the end's side: turned around so that the array starts at the start.
    for (uint32_t lo = 0, hi = points.count() - 1; lo < hi; ++lo, --hi) std::swap(points[lo], points[hi]);
  }
  return static_cast<int32_t>(points.count());
}

int32_t mBaseArc2dC::scale(double factor) const {
  for (int32_t k = 0; k < 3; ++k) metaObjPoint2dC(getAttrAt(k), false).scale(factor);
  return 1;
}

int32_t mBaseArc2dC::getEndPoints(vectorC2d<double>& start, vectorC2d<double>& end) const {
  start = getFirstPoint();
  end = getThirdPoint();
  return 1;
}

int32_t mBaseArc2dC::setEndPoints(const vectorC2d<double>& start, const vectorC2d<double>& end) const {
  getPoint0Obj().set(start);
  getPoint2Obj().set(end);
  return 1;
}

int32_t mBaseArc2dC::reverse() const {
  // Both ends are copied first, as setEndPoints overwrites the start before it writes the end.
  const vectorC2d<double> a = getFirstPoint();
  const vectorC2d<double> b = getThirdPoint();
  return setEndPoints(b, a);
}
