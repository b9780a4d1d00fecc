#include "QuilMetaApi/m2d/m2dDims.h"

#include "QuilMetaApi/m2d/m2dChild.h"

namespace {

// The own point and then every reference point of dimension rewritten by map, the number of
// references read again after each.
template <class Map>
int32_t mapDimensionPoints(const m2dDimBaseC& dimension, Map&& map) {
  const auto rewrite = [&](const mObjPoint2dC& point) {
    point.set(map(point.get(m2dDimBaseC::ATTRVALUEREF)));
  };
  rewrite(dimension.getPoint());
  const m2dDimRefsC refs = dimension.getDimRefs();
  for (int32_t i = 0; i < refs.countItems(); ++i) rewrite(refs.getItem(i).getPoint());
  return 1;
}

// op on the dimension view of every child of dims, the number of children read again after each.
template <class Op>
int32_t forEachDimension(const m2dDimsC& dims, Op&& op) {
  bool found = false;
  for (int32_t i = 0; i < dims.countItems(); ++i) (void)op(dims.getItem(i, found));
  return 1;
}

}  // namespace

mObjPoint2dC m2dDimRefC::getPoint() const { return m2dChild<mObjPoint2dC>(*this); }

vectorC2d<double> m2dDimRefC::getPointValue() const { return getPoint().get(ATTRVALUEREF); }

int32_t m2dDimBaseC::transf(const matrixC3x3<double>& matrix) const {
  return mapDimensionPoints(*this, [&](const vectorC2d<double>& p) { return matrix.transformPoint(p); });
}

int32_t m2dDimBaseC::scale(double factor) const {
  return mapDimensionPoints(*this, [&](const vectorC2d<double>& p) { return p * factor; });
}

mObjPoint2dC m2dDimBaseC::getPoint() const { return m2dChild<mObjPoint2dC>(*this); }

m2dDimRefsC m2dDimBaseC::getDimRefs() const { return m2dChild<m2dDimRefsC>(*this); }

int32_t m2dDimsC::scaleDims(double factor) const {
  return forEachDimension(*this, [&](const m2dDimBaseC& d) { return d.scale(factor); });
}

int32_t m2dDimsC::transfDims(const matrixC3x3<double>& matrix) const {
  return forEachDimension(*this, [&](const m2dDimBaseC& d) { return d.transf(matrix); });
}
