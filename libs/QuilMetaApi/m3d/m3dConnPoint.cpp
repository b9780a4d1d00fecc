/*
 * Keeps named connection frames in step with the geometry around them: the list passes scale and
 * transform on to its points, and each point rewrites its own "MAT".
 */
#include "QuilMetaApi/m3d/m3dConnPoint.h"

void m3dConnPointC::setMatrix(const double (&values)[16]) const {
  matrixC4x4<double> matrix;
  for (int32_t k = 0; k < 16; ++k) matrix[k] = values[k];
  getMatrixItem().set(matrix);
}

int32_t m3dConnPointC::scale(double factor) const {
  scaleMatrix(factor);
  return 1;
}

int32_t m3dConnPointC::transform(const matrixC4x4<double>& matrix) const {
  if (!isValidObj()) return 1;
  // Goes through m3dTransformFrame instead of transformMatrix so that a mirroring matrix still
  // leaves a right-handed frame.
  matrixC4x4<double> frame = getMatrix();
  (void)m3dTransformFrame(frame, matrix);
  getMatrixItem().set(frame);
  return 1;
}

m3dConnectionsC m3dConnPointC::getOwningConnections() const {
  return m3dConnectionsC(findParentOfClass(m3dConnectionsC::getClassKey()), false);
}

m3dConnPointC m3dConnectionsC::findConnPoint(const mzComStringC& name) const {
  const int32_t count = countItems();
  // With duplicate names the first point wins.
  for (int32_t k = 0; k < count; ++k) {
    m3dConnPointC point = getItem(k);
    if (point.getName(ATTRVALUEREF) == name) return point;
  }
  return m3dConnPointC();
}

int32_t m3dConnectionsC::scale(double factor) const {
  scaleChildren(factor, m3dConnPointC::getClassKey());
  return 1;
}

int32_t m3dConnectionsC::transform(const matrixC4x4<double>& matrix) const {
  transformChildren(matrix, m3dConnPointC::getClassKey());
  return 1;
}
