/*
 * Keeps ellipses and elliptic arcs as a centre, two radii and an axis angle, and computes their
 * points through one parametric formula. Stored angles are in degrees while the formula takes
 * radians, so callers convert in between. Tessellation reads the values once into a frame and
 * evaluates that. The transforms work the other way: they move points by the matrix and recover
 * the angles from the images. They finish reading before the first write, because both use the
 * same elements.
 */
#include "QuilMetaApi/mbase/mBaseEllipse2d.h"

#include <cmath>

#include "QuilMetaApi/math/geom2d.h"
#include "QuilMetaApi/math/metaMatrix2d.h"
#include "QuilMetaApi/mbase/shapeGeometry.h"
#include "QuilMetaApi/metaObjValue.h"

namespace {

constexpr vectorC2d<double> kXAxis(1, 0);

double readNumber(const metaObjectVirtualDataBaseC& view, const char* name,
                  metaObjectVirtualDataBaseC::attrStateE& state) {
  return metaObjDoubleC(view.getSafeAttr(mzComStringC(name)), false).get(state);
}
void writeNumber(const metaObjectVirtualDataBaseC& view, const char* name, double value) {
  metaObjDoubleC(view.getSafeAttr(mzComStringC(name)), false).set(value);
}

// The ellipse's values read once, for tessellations.
struct ellipseFrameS {
  // A snapshot: values written to the element later do not reach a frame already built.
  explicit ellipseFrameS(const mBaseEllipseCore2dC& e)
      : centre(e.getMiddlePoint()),
        a(e.getMajorRad(metaObjectVirtualDataBaseC::ATTRVALUEREF)),
        b(e.getMinorRad(metaObjectVirtualDataBaseC::ATTRVALUEREF)),
        rotation(e.getMajorAxisAngle(metaObjectVirtualDataBaseC::ATTRVALUEREF)) {}
  // Stretches the unit circle by the radii, then turns and shifts it. With radii 4 and 2, a
  // rotation of 90 degrees and t = 0, the point (4, 0) turns to (0, 4) before the centre is added.
  vectorC2d<double> at(double t) const { return centre + rotation.apply({a * std::cos(t), b * std::sin(t)}); }

  vectorC2d<double> centre;
  double a;
  double b;
  metaMatrix2dC rotation;
};

}  // namespace

double mBaseEllipseCore2dC::getMajorRad(attrStateE& state) const { return readNumber(*this, "RAD1", state); }
double mBaseEllipseCore2dC::getMinorRad(attrStateE& state) const { return readNumber(*this, "RAD2", state); }
double mBaseEllipseCore2dC::getMajorAxisAngle(attrStateE& state) const {
  return readNumber(*this, "ANGLE", state);
}
void mBaseEllipseCore2dC::setMajorRad(double value) const { writeNumber(*this, "RAD1", value); }
void mBaseEllipseCore2dC::setMinorRad(double value) const { writeNumber(*this, "RAD2", value); }
void mBaseEllipseCore2dC::setMajorAxisAngle(double value) const { writeNumber(*this, "ANGLE", value); }

mObjPoint2dC mBaseEllipseCore2dC::getMiddlePointObj() const {
  return mObjPoint2dC(getSafeAttr(mObjPoint2dC::getClassKey()), false);
}

vectorC2d<double> mBaseEllipseCore2dC::getMiddlePoint() const {
  return getMiddlePointObj().get(ATTRVALUEREF);
}

void mBaseEllipseCore2dC::getAxisVectors(vectorC2d<double>& major, vectorC2d<double>& minor) const {
  const metaMatrix2dC rotation(getMajorAxisAngle(ATTRVALUEREF));
  major = rotation.apply({getMajorRad(ATTRVALUEREF), 0});
  minor = rotation.apply({0, getMinorRad(ATTRVALUEREF)});
}

void mBaseEllipseCore2dC::getAxes(vectorC2d<double>& major, vectorC2d<double>& minor) const {
  getAxisVectors(major, minor);
  const vectorC2d<double> c = getMiddlePoint();
  major += c;
  minor += c;
}

double mBaseEllipseCore2dC::getRadRatio() const {
  // A minor radius of 0 gives infinity, or NaN when the major one is 0 too.
  return getMajorRad(ATTRVALUEREF) / getMinorRad(ATTRVALUEREF);
}

// Each call reads the element's values again; a loop over many points is cheaper with one frame,
// as in getPoints.
vectorC2d<double> mBaseEllipseCore2dC::pointAt(double t) const { return ellipseFrameS(*this).at(t); }

// Both radii take the same factor, so the proportions hold and the arc, which inherits this, needs
// no change to its parameter angles.
int32_t mBaseEllipseCore2dC::scale(double factor) const {
  getMiddlePointObj().scale(factor);
  setMajorRad(factor * getMajorRad(ATTRVALUEREF));
  setMinorRad(factor * getMinorRad(ATTRVALUEREF));
  return 1;
}

int32_t mBaseEllipse2dC::transf(const matrixC3x3<double>& matrix) const {
  vectorC2d<double> major;
  vectorC2d<double> minor;
  getAxes(major, minor);
  const vectorC2d<double> c = matrix.transformPoint(getMiddlePoint());
  // The tip of the major axis is moved as a position, and subtracting the moved centre removes the
  // translation. Centre (1, 0), radius 2 and angle 0, turned by 90 degrees about the origin, give
  // c = (0, 1), m = (0, 3) and the angle of (0, 2), which is 90.
  const vectorC2d<double> m = matrix.transformPoint(major);
  setMajorAxisAngle(angleBetween2d(kXAxis, m - c));
  getMiddlePointObj().set(c);
  return 1;
}

int32_t mBaseEllipse2dC::getPoints(shapePointsT& points, double step) const {
  points.removeAll();
  const ellipseFrameS frame(*this);
  if (!shapegeom::tessellate(points, 0, 2 * metaPi, shapegeom::effectiveStep(step), 0,
                             [&](double t) { return frame.at(t); })) {
    return 0;
  }
  return static_cast<int32_t>(points.count());
}

double mBaseEllipseArc2dC::getStartAngle(attrStateE& state) const {
  return readNumber(*this, "ANGLE1", state);
}
double mBaseEllipseArc2dC::getEndAngle(attrStateE& state) const { return readNumber(*this, "ANGLE2", state); }
void mBaseEllipseArc2dC::setStartAngle(double value) const { writeNumber(*this, "ANGLE1", value); }
void mBaseEllipseArc2dC::setEndAngle(double value) const { writeNumber(*this, "ANGLE2", value); }

double mBaseEllipseArc2dC::getSegmentAngle() const {
  const double t1 = getStartAngle(ATTRVALUEREF);
  // 300 and 30 give 390 - 300 = 90; equal angles give 0.
  return shapegeom::addTurnsWhileBelow(getEndAngle(ATTRVALUEREF), t1, 360) - t1;
}

void mBaseEllipseArc2dC::getStartEndPoints(vectorC2d<double>& start, vectorC2d<double>& end) const {
  start = pointAt(metaDegToRad(shapegeom::withinTurnOfZero(getStartAngle(ATTRVALUEREF))));
  end = pointAt(metaDegToRad(shapegeom::withinTurnOfZero(getEndAngle(ATTRVALUEREF))));
}

int32_t mBaseEllipseArc2dC::transf(const matrixC3x3<double>& matrix) const {
  vectorC2d<double> major;
  vectorC2d<double> minor;
  getAxes(major, minor);
  vectorC2d<double> start;
  vectorC2d<double> end;
  getStartEndPoints(start, end);
  const double a = getMajorRad(ATTRVALUEREF);
  const double b = getMinorRad(ATTRVALUEREF);
  const vectorC2d<double> c = matrix.transformPoint(getMiddlePoint());
  const vectorC2d<double> m = matrix.transformPoint(major);
  const vectorC2d<double> s = matrix.transformPoint(start);
  const vectorC2d<double> e = matrix.transformPoint(end);
  const double angle = angleBetween2d(kXAxis, m - c);
  // Back into the ellipse's own axes, then the parameter angle of each end.
  const metaMatrix2dC back(-angle);
  const vectorC2d<double> sl = back.apply(s - c);
  const vectorC2d<double> el = back.apply(e - c);
  setMajorAxisAngle(angle);
  getMiddlePointObj().set(c);
  // Dividing by the radii undoes the stretch and leaves (cos t, sin t), whose polar angle is t.
  // With radii 4 and 2 the point (2.83, 1.41) becomes (0.71, 0.71), so 45 degrees, while its own
  // polar angle is about 27. Neither radius may be 0 here.
  setStartAngle(angleBetween2d(kXAxis, {sl.x / a, sl.y / b}));
  setEndAngle(angleBetween2d(kXAxis, {el.x / a, el.y / b}));
  return 1;
}

int32_t mBaseEllipseArc2dC::getPoints(shapePointsT& points, double step) const {
  points.removeAll();
  double a1 = getStartAngle(ATTRVALUEREF);
  double a2 = getEndAngle(ATTRVALUEREF);
  // Angles more than one turn apart (as a file may hold them): the arc runs from ANGLE1 to ANGLE2
  // counter-clockwise within one turn, a whole turn when both fall on the same place.
  if (a2 < a1 - 360 || a2 - a1 > 360) {
    // 10 and 750 become 10 and 30, an arc of 20 degrees; 0 and 720 both become 0, and the added
    // turn makes a full ellipse.
    a1 = shapegeom::withinTurn(a1);
    a2 = shapegeom::withinTurn(a2);
    if (a2 <= a1) a2 += 360;
  }
  const double t1 = metaDegToRad(a1);
  double t2 = metaDegToRad(a2);
  // Serves the angles that skipped the branch above: 300 to 30 runs on to 390. Equal angles stay
  // equal.
  if (t2 < t1) t2 += 2 * metaPi;
  const ellipseFrameS frame(*this);
  if (!shapegeom::tessellate(points, t1, t2, shapegeom::effectiveStep(step), 0,
                             [&](double t) { return frame.at(t); })) {
    return 0;
  }
  return static_cast<int32_t>(points.count());
}
