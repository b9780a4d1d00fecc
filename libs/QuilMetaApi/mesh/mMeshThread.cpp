/*
 * Moves threads with their part by mapping both axis ends as points and scaling the diameter to
 * match.
 */
#include "QuilMetaApi/mesh/mMeshThread.h"

#include "QuilMetaApi/metaObjValue.h"

mMeshPartThreadStartPointC mMeshPartThreadC::getStartPoint() const {
  return childView<mMeshPartThreadStartPointC>();
}
mMeshPartThreadEndPointC mMeshPartThreadC::getEndPoint() const {
  return childView<mMeshPartThreadEndPointC>();
}

double mMeshPartThreadC::getDiameter(attrStateE& state) const {
  return metaObjDoubleC(getSafeAttr(mzComStringC("MPTD")), false).get(state);
}

void mMeshPartThreadC::setDiameter(double diameter) const {
  metaObjDoubleC(getSafeAttr(mzComStringC("MPTD")), false).set(diameter);
}

void mMeshPartThreadC::transf(const matrixC4x4<double>& matrix) const {
  const mMeshPartThreadStartPointC start = getStartPoint();
  start.set(matrix.transformPoint(start.get(ATTRVALUEREF)));
  const mMeshPartThreadEndPointC end = getEndPoint();
  end.set(matrix.transformPoint(end.get(ATTRVALUEREF)));
  // Row 0 is the image of the x axis, so its length is the scale factor: row (2, 0, 0) turns a
  // diameter of 8 into 16, while a pure rotation leaves it at 8. The factor suits the other
  // directions just when the scaling is uniform.
  setDiameter(getDiameter(ATTRVALUEREF) * matrix.getRow(0).length());
}

void mMeshPartThreadsC::transf(const matrixC4x4<double>& matrix) const {
  const int32_t n = countItems();
  for (int32_t i = 0; i < n; ++i) getItem(i).transf(matrix);
}
