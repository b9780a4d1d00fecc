/*
 * Measures, moves and tessellates a circle straight from its stored centre and radius, with
 * nothing cached between calls. The methods that need the radius ignore the state reported for it
 * and so treat a missing one as 0.
 */
#include "QuilMetaApi/mbase/mBaseCircle2d.h"

#include <cmath>

#include "QuilMetaApi/mbase/shapeGeometry.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

mBaseCircle2dC mBaseCircle2dC::create(int32_t owns) {
  return mBaseCircle2dC(metaops::newElement(metaops::utf8(getClassKey())), owns == 1);
}

mObjPoint2dC mBaseCircle2dC::getCenterObj() const {
  return mObjPoint2dC(getSafeAttr(mObjPoint2dC::getClassKey()), false);
}

vectorC2d<double> mBaseCircle2dC::getMiddlePoint() const { return getCenterObj().get(ATTRVALUEREF); }

double mBaseCircle2dC::getRad(attrStateE& state) const {
  return metaObjDoubleC(getSafeAttr(mzComStringC("RAD")), false).get(state);
}

void mBaseCircle2dC::setRadius(double radius) const {
  metaObjDoubleC(getSafeAttr(mzComStringC("RAD")), false).set(radius);
}

double mBaseCircle2dC::getLength() const { return 2 * getRad(ATTRVALUEREF) * metaPi; }

int32_t mBaseCircle2dC::getExtent(vectorC2d<double>& min, vectorC2d<double>& max) const {
  const vectorC2d<double> c = getMiddlePoint();
  const double r = getRad(ATTRVALUEREF);
  // An exact box without tessellation: centre (3, 1) and radius 2 give (1, -1) and (5, 3). A
  // negative radius would swap min and max.
  min = {c.x - r, c.y - r};
  max = {c.x + r, c.y + r};
  return 1;
}

int32_t mBaseCircle2dC::transf(const matrixC3x3<double>& matrix) const {
  getCenterObj().set(matrix.transformPoint(getMiddlePoint()));
  return 1;
}

int32_t mBaseCircle2dC::getPoints(shapePointsT& points, double step) const {
  points.removeAll();
  // Centre and radius are read once here, as the lambda below would otherwise go back to the
  // element for every point.
  const vectorC2d<double> c = getMiddlePoint();
  const double r = getRad(ATTRVALUEREF);
  if (!shapegeom::tessellate(points, 0, 2 * metaPi, shapegeom::effectiveStep(step), 0,
                             [&](double t) { return c + vectorC2d<double>(std::cos(t), std::sin(t)) * r; })) {
    return 0;
  }
  return static_cast<int32_t>(points.count());
}

int32_t mBaseCircle2dC::scale(double factor) const {
  getCenterObj().scale(factor);
  setRadius(factor * getRad(ATTRVALUEREF));
  return 1;
}
