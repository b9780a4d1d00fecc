/*
 * Implements the shape operations for a single point by reading and rewriting its coordinate
 * child; because getSafeAttr creates a missing "POINT", even measuring can add a node.
 */
#include "QuilMetaApi/mbase/mBasePoint2d.h"

mObjPoint2dC mBasePoint2dC::getPointObj() const {
  return mObjPoint2dC(getSafeAttr(mObjPoint2dC::getClassKey()), false);
}

vectorC2d<double> mBasePoint2dC::getPoint() const { return getPointObj().get(ATTRVALUEREF); }

double mBasePoint2dC::getLength() const { return 0.0; }

int32_t mBasePoint2dC::getExtent(vectorC2d<double>& min, vectorC2d<double>& max) const {
  min = max = getPoint();
  return 1;
}

int32_t mBasePoint2dC::transf(const matrixC3x3<double>& matrix) const {
  const metaObjPoint2dC first(getAttrAt(0), false);
  first.set(matrix.transformPoint(first.get(ATTRVALUEREF)));
  return 1;
}

int32_t mBasePoint2dC::getPoints(shapePointsT& points, double) const {
  points.removeAll();
  // The list is already emptied here, so a failed add answers 0 with no old points left behind.
  return points.add(getPoint()) ? 1 : 0;
}

int32_t mBasePoint2dC::scale(double factor) const {
  getPointObj().scale(factor);
  return 1;
}
