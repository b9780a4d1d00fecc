/*
 * Treats a straight segment as two stored points, from which length, box and tessellation follow
 * directly without any step or tolerance.
 */
#include "QuilMetaApi/mbase/mBaseLine2d.h"

#include <algorithm>

#include "QuilMetaApi/metaStoreOps.h"

mBaseLine2dC mBaseLine2dC::create(int32_t owns) {
  return mBaseLine2dC(metaops::newElement(metaops::utf8(getClassKey())), owns == 1);
}

vectorC2d<double> mBaseLine2dC::getFirstPoint() const { return getStartPointObj().get(ATTRVALUEREF); }
vectorC2d<double> mBaseLine2dC::getSecondPoint() const { return getEndPointObj().get(ATTRVALUEREF); }

double mBaseLine2dC::getLength() const { return (getSecondPoint() - getFirstPoint()).length(); }

int32_t mBaseLine2dC::getExtent(vectorC2d<double>& min, vectorC2d<double>& max) const {
  const vectorC2d<double> a = getFirstPoint();
  const vectorC2d<double> b = getSecondPoint();
  // Taken per coordinate, since the ends may lie in any order: (5, 1) and (2, 4) give (2, 1) and
  // (5, 4).
  min = {std::min(a.x, b.x), std::min(a.y, b.y)};
  max = {std::max(a.x, b.x), std::max(a.y, b.y)};
  return 1;
}

int32_t mBaseLine2dC::transf(const matrixC3x3<double>& matrix) const {
  // Each point is looked up once, read and written through the same view.
  const mObjPoint2dC start = getStartPointObj();
  const mObjPoint2dC end = getEndPointObj();
  const vectorC2d<double> a = start.get(ATTRVALUEREF);
  const vectorC2d<double> b = end.get(ATTRVALUEREF);
  start.set(matrix.transformPoint(a));
  end.set(matrix.transformPoint(b));
  return 1;
}

int32_t mBaseLine2dC::getPoints(shapePointsT& points, double) const {
  points.removeAll();
  // Both points or none: when an add fails the array is emptied again, so no caller sees half a
  // line. The step is ignored, as two points describe a segment exactly.
  if (!points.add(getFirstPoint()) || !points.add(getSecondPoint())) {
    points.removeAll();
    return 0;
  }
  return 2;
}

int32_t mBaseLine2dC::scale(double factor) const {
  getStartPointObj().scale(factor);
  getEndPointObj().scale(factor);
  return 1;
}

int32_t mBaseLine2dC::getEndPoints(vectorC2d<double>& start, vectorC2d<double>& end) const {
  start = getFirstPoint();
  end = getSecondPoint();
  return 1;
}

int32_t mBaseLine2dC::setEndPoints(const vectorC2d<double>& start, const vectorC2d<double>& end) const {
  getStartPointObj().set(start);
  getEndPointObj().set(end);
  return 1;
}

int32_t mBaseLine2dC::reverse() const {
  // Copies are needed because setEndPoints overwrites the start first. (0, 0) to (3, 4) becomes
  // (3, 4) to (0, 0), and the length stays 5.
  const vectorC2d<double> a = getFirstPoint();
  const vectorC2d<double> b = getSecondPoint();
  return setEndPoints(b, a);
}
