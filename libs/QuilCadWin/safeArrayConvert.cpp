/*
 * Moves flat runs of doubles between automation arrays and vectors or matrices. The typed
 * functions go through safeArrayToDoubles or doublesToSafeArray with a fixed count of 2, 3 or 16,
 * so index handling and error raising sit in those two.
 */
#include "QuilCadWin/safeArrayConvert.h"

namespace QuilCadWin {

void safeArrayToDoubles(const CComSafeArray<double>& array, int32_t count, double* values) {
  if (count <= 0) return;
  // The lower bound need not be 0: with a bound of 1 and a count of 3, elements 1, 2 and 3 land in
  // values[0] to values[2].
  const LONG lower = array.GetLowerBound();
  for (int32_t i = 0; i < count; ++i) values[i] = array.GetAt(lower + i);
}

void safeArrayToVector2d(const CComSafeArray<double>& array, vectorC2d<double>& vector) {
  double values[2];
  safeArrayToDoubles(array, 2, values);
  vector = {values[0], values[1]};
}

void safeArrayToVector3d(const CComSafeArray<double>& array, vectorC3d<double>& vector) {
  double values[3];
  safeArrayToDoubles(array, 3, values);
  vector = {values[0], values[1], values[2]};
}

void safeArrayToMatrix4x4(const CComSafeArray<double>& array, matrixC4x4<double>& matrix) {
  // GetAt can throw midway, so the elements are gathered in a local and matrix is assigned only
  // once all 16 are read.
  matrixC4x4<double> read;
  safeArrayToDoubles(array, 16, read.m);
  matrix = read;
}

void doublesToSafeArray(const double* values, int32_t count, CComSafeArray<double>& array) {
  // Add appends, so a reused array of 3 would otherwise grow to 6.
  const HRESULT destroyed = array.Destroy();
  if (FAILED(destroyed)) AtlThrow(destroyed);
  for (int32_t i = 0; i < count; ++i) {
    const HRESULT added = array.Add(values[i]);
    if (FAILED(added)) AtlThrow(added);
  }
}

void vector2dToSafeArray(const vectorC2d<double>& vector, CComSafeArray<double>& array) {
  const double values[] = {vector.x, vector.y};
  doublesToSafeArray(values, 2, array);
}

void vector3dToSafeArray(const vectorC3d<double>& vector, CComSafeArray<double>& array) {
  const double values[] = {vector.x, vector.y, vector.z};
  doublesToSafeArray(values, 3, array);
}

void matrix4x4ToSafeArray(const matrixC4x4<double>& matrix, CComSafeArray<double>& array) {
  doublesToSafeArray(matrix.m, 16, array);
}

}  // namespace QuilCadWin
