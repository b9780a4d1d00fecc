// matrixC3x3<T>: a 2D transform of nine values stored row by row. A point is a row vector extended
// by 1 and multiplied from the left, (x, y, 1)·M, so the translation lies in the last row
// (elements 6 and 7); the third component of the result is dropped, never divided by. A new
// matrix is all zero.
#pragma once

#include <cmath>
#include <cstdint>

#include "QuilMetaApi/math/metaAngle.h"
#include "QuilMetaApi/math/vectorC2d.h"
#include "QuilMetaApi/math/vectorC3d.h"

template <class T>
struct matrixC3x3 {
  T m[9] = {};

  static constexpr matrixC3x3 zero() { return {}; }
  static constexpr matrixC3x3 identity() {
    matrixC3x3 r;
    r.m[0] = r.m[4] = r.m[8] = T(1);
    return r;
  }
  void setIdentity() { *this = identity(); }
  void setZero() { *this = zero(); }
  T& operator[](int32_t i) { return m[i]; }
  const T& operator[](int32_t i) const { return m[i]; }

  // The rotation counter-clockwise by degrees about the origin: rows (cos a, sin a, 0),
  // (-sin a, cos a, 0), (0, 0, 1).
  void setRotationZ(T degrees) {
    const double a = metaDegToRad(static_cast<double>(degrees));
    const T c = static_cast<T>(std::cos(a));
    const T s = static_cast<T>(std::sin(a));
    *this = identity();
    m[0] = c;
    m[1] = s;
    m[3] = -s;
    m[4] = c;
  }

  // The transform that applies first, then second: the product first × second.
  static matrixC3x3 applyThen(const matrixC3x3& first, const matrixC3x3& second) {
    matrixC3x3 out;
    for (int32_t row = 0; row < 3; ++row) {
      for (int32_t col = 0; col < 3; ++col) {
        T sum = T();
        for (int32_t k = 0; k < 3; ++k) sum += first.m[3 * row + k] * second.m[3 * k + col];
        out.m[3 * row + col] = sum;
      }
    }
    return out;
  }

  // out = (x, y, w)·M: component i is x·m[i] + y·m[i+3] + w·m[i+6]. Answers 1.
  int32_t transformVector3(const vectorC3d<T>& in, vectorC3d<T>& out) const {
    const vectorC3d<T> v = in;
    out.x = v.x * m[0] + v.y * m[3] + v.z * m[6];
    out.y = v.x * m[1] + v.y * m[4] + v.z * m[7];
    out.z = v.x * m[2] + v.y * m[5] + v.z * m[8];
    return 1;
  }
  // The first two components of (x, y, 1)·M.
  vectorC2d<T> transformPoint(const vectorC2d<T>& p) const {
    vectorC3d<T> out;
    transformVector3({p.x, p.y, T(1)}, out);
    return {out.x, out.y};
  }
};
