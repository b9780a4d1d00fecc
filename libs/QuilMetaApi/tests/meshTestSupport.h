// Matrices shared by the mesh tests.
#pragma once

#include "QuilMetaApi/math/matrixC4x4.h"

inline matrixC4x4<double> translation(double x, double y, double z) {
  matrixC4x4<double> m = matrixC4x4<double>::identity();
  m.setTranslation({x, y, z});
  return m;
}

// x to y, y to -x: a quarter turn about z, with exact entries.
inline matrixC4x4<double> quarterTurnZ() {
  matrixC4x4<double> m = matrixC4x4<double>::identity();
  m[0] = 0.0;
  m[1] = 1.0;
  m[4] = -1.0;
  m[5] = 0.0;
  return m;
}
