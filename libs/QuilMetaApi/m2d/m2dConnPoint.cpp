/*
 * Scales and transforms connection points, singly or for a whole list. The list operations pass
 * each item through forEachConnPoint to the method of the single point, which writes the new
 * numbers into its child elements.
 */
#include "QuilMetaApi/m2d/m2dConnPoint.h"

#include "QuilMetaApi/m2d/m2dChild.h"

namespace {

template <class Op>
int32_t forEachConnPoint(const m2dConnectionsC& points, Op&& op) {
  // The answer of op is dropped, so the result is 1 for an empty list too.
  for (int32_t i = 0; i < points.countItems(); ++i) (void)op(points.getItem(i));
  return 1;
}

}  // namespace

mObjPoint3dC m2dConnPointC::getPoint3d() const { return m2dChild<mObjPoint3dC>(*this); }

mObjVec3dC m2dConnPointC::getDirection() const { return m2dChild<mObjVec3dC>(*this); }

vectorC3d<double> m2dConnPointC::getDirectionValue() const { return getDirection().get(ATTRVALUEREF); }

int32_t m2dConnPointC::scale(double factor) const {
  getPoint3d().scale(factor);
  return 1;
}

int32_t m2dConnPointC::transf(const matrixC4x4<double>& matrix) const {
  const mObjPoint3dC point = getPoint3d();
  point.set(matrix.transformPoint(point.get(ATTRVALUEREF)));
  const mObjVec3dC direction = getDirection();
  const vectorC3d<double> v = direction.get(ATTRVALUEREF);
  // The fourth component 0 keeps the translation out: under a pure shift by (5, 0, 0) the
  // direction (1, 0, 0) stays (1, 0, 0).
  const double in[4] = {v.x, v.y, v.z, 0.0};
  double out[4] = {};
  (void)matrix.transformVector4(in, out);
  direction.set({out[0], out[1], out[2]});
  return 1;
}

int32_t m2dConnectionsC::scale(double factor) const {
  return forEachConnPoint(*this, [&](const m2dConnPointC& p) { return p.scale(factor); });
}

int32_t m2dConnectionsC::transf(const matrixC4x4<double>& matrix) const {
  return forEachConnPoint(*this, [&](const m2dConnPointC& p) { return p.transf(matrix); });
}
