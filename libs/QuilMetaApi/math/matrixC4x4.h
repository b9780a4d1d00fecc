// matrixC4x4<T>: a 3D transform of sixteen values stored row by row, element (r, c) at 4r + c.
// A point is a row vector extended by 1 and multiplied from the left, (x, y, z, 1)·M: rows 0 to 2
// are the images of the x, y and z axes, row 3 (elements 12 to 14) the translation. The fourth
// component of a transformed point is dropped, never divided by.
//
// Order of products: multiply(A, B, out) stores B × A, which applies B first and then A. New code
// composes with applyThen(first, second), which says the order in its name.
#pragma once

#include <cmath>
#include <cstdint>

#include "QuilMetaApi/math/metaAngle.h"
#include "QuilMetaApi/math/vectorC3d.h"

template <class T>
struct matrixC4x4 {
  T m[16] = {};

  // The all-zero matrix.
  static constexpr matrixC4x4 zero() { return {}; }
  static constexpr matrixC4x4 identity() {
    matrixC4x4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = T(1);
    return r;
  }
  void setZero() { *this = zero(); }
  void setIdentity() { *this = identity(); }

  T& operator[](int32_t i) { return m[i]; }
  const T& operator[](int32_t i) const { return m[i]; }
  T& at(int32_t r, int32_t c) { return m[4 * r + c]; }
  const T& at(int32_t r, int32_t c) const { return m[4 * r + c]; }

  // The first three values of row r (0 to 3).
  vectorC3d<T> getRow(int32_t r) const { return {m[4 * r], m[4 * r + 1], m[4 * r + 2]}; }
  void setRow(int32_t r, const vectorC3d<T>& v) {
    m[4 * r] = v.x;
    m[4 * r + 1] = v.y;
    m[4 * r + 2] = v.z;
  }
  vectorC3d<T> getTranslation() const { return getRow(3); }
  void setTranslation(const vectorC3d<T>& t) { setRow(3, t); }
  // The rows under the names the CAD placements read them by: X, Y, Z axis and translation.
  vectorC3d<T> getXVec() const { return getRow(0); }
  vectorC3d<T> getYVec() const { return getRow(1); }
  vectorC3d<T> getZVec() const { return getRow(2); }
  vectorC3d<T> getTVec() const { return getTranslation(); }

  // out = b × a: out(r, c) = Σk b(r, k)·a(k, c). A point transformed by out is transformed by b
  // first, then by a. out may be a or b.
  static void multiply(const matrixC4x4& a, const matrixC4x4& b, matrixC4x4& out) {
    matrixC4x4 r;
    for (int32_t row = 0; row < 4; ++row) {
      for (int32_t col = 0; col < 4; ++col) {
        T sum = T();
        for (int32_t k = 0; k < 4; ++k) sum += b.at(row, k) * a.at(k, col);
        r.at(row, col) = sum;
      }
    }
    out = r;
  }
  // The transform that applies first, then second.
  static matrixC4x4 applyThen(const matrixC4x4& first, const matrixC4x4& second) {
    matrixC4x4 out;
    multiply(second, first, out);
    return out;
  }

  // The first three components of (x, y, z, 1)·M.
  vectorC3d<T> transformPoint(const vectorC3d<T>& p) const {
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
  }
  // out = (x, y, z, w)·M: component i is Σj in[j]·m[4j + i]. out may be in. Answers 1.
  int32_t transformVector4(const T (&in)[4], T (&out)[4]) const {
    const T v[4] = {in[0], in[1], in[2], in[3]};
    for (int32_t i = 0; i < 4; ++i)
      out[i] = v[0] * m[i] + v[1] * m[4 + i] + v[2] * m[8 + i] + v[3] * m[12 + i];
    return 1;
  }

  // The inverse of a rotation-and-translation matrix: the 3x3 block transposed, the translation
  // -t times the transposed block, last column (0, 0, 0, 1).
  [[nodiscard]] matrixC4x4 invertRigid() const {
    matrixC4x4 r = identity();
    for (int32_t row = 0; row < 3; ++row) {
      for (int32_t col = 0; col < 3; ++col) r.at(row, col) = at(col, row);
    }
    const vectorC3d<T> t = getTranslation();
    r.setTranslation(r.transformPoint(vectorC3d<T>() - t));
    return r;
  }

  // Rows a, b, a × b and the origin; last column (0, 0, 0, 1).
  void setFrame(const vectorC3d<T>& origin, const vectorC3d<T>& a, const vectorC3d<T>& b) {
    setIdentity();
    setRow(0, a);
    setRow(1, b);
    setRow(2, a.cross(b));
    setRow(3, origin);
  }

  // The identity with the 3x3 block of the rotation by degrees about the normalised axis,
  // counter-clockwise when looking against the axis (from its tip towards the origin).
  void setRotation(const vectorC3d<T>& axis, T degrees) {
    setIdentity();
    const vectorC3d<T> u = axis.normalized();
    const T a = static_cast<T>(metaDegToRad(static_cast<double>(degrees)));
    const T c = std::cos(a);
    const T s = std::sin(a);
    const T k = 1 - c;
    // Row form: the transpose of the column-vector rotation matrix.
    at(0, 0) = c + u.x * u.x * k;
    at(0, 1) = u.x * u.y * k + u.z * s;
    at(0, 2) = u.x * u.z * k - u.y * s;
    at(1, 0) = u.y * u.x * k - u.z * s;
    at(1, 1) = c + u.y * u.y * k;
    at(1, 2) = u.y * u.z * k + u.x * s;
    at(2, 0) = u.z * u.x * k + u.y * s;
    at(2, 1) = u.z * u.y * k - u.x * s;
    at(2, 2) = c + u.z * u.z * k;
  }

  void transpose() { *this = transposed(); }
  [[nodiscard]] matrixC4x4 transposed() const {
    matrixC4x4 r;
    for (int32_t row = 0; row < 4; ++row) {
      for (int32_t col = 0; col < 4; ++col) r.at(row, col) = at(col, row);
    }
    return r;
  }
  void setTransposed(const matrixC4x4& other) { *this = other.transposed(); }
  // Every one of the 16 values differs from other's by at most tolerance (a value that is not a
  // number equals nothing).
  bool isEqual(const matrixC4x4& other, T tolerance) const {
    for (int32_t i = 0; i < 16; ++i) {
      if (!(std::fabs(m[i] - other.m[i]) <= tolerance)) return false;
    }
    return true;
  }
  // The 3x3 block's determinant; negative for a mirrored frame.
  T determinant3() const { return getRow(0).cross(getRow(1)).dot(getRow(2)); }

  // A placement made fit for the CAD systems: rows 0 (X) and 1 (Y) each divided by its length,
  // row 2 (Z) := X × Y of the divided rows; the origin and the fourth column stay, and Y is not
  // made perpendicular to X. A row of length 0 (or none that is finite) stays as it is, so that
  // no division by zero reaches the values.
  void orthonormalize() {
    for (int32_t r = 0; r < 2; ++r) {
      const T length = getRow(r).length();
      if (length > T() && std::isfinite(length)) setRow(r, getRow(r).scaled(1 / length));
    }
    setRow(2, getRow(0).cross(getRow(1)));
  }
};

// Sketch-plane helpers over a 4x4 placement.
struct Matrix4X4C {
  // The first three values of (x, y, 0, 1)·M: a point of the plane in the placed coordinates.
  template <class T, class P>
  static vectorC3d<T> transformPoint(const matrixC4x4<T>& matrix, const P& point) {
    return matrix.transformPoint({point.x, point.y, T()});
  }
  // The reflection across the plane through p with the unit normal n: 3x3 block I - 2·n·nᵀ,
  // translation row 2·(p·n)·n, last column (0, 0, 0, 1).
  template <class T>
  static void setMirror(matrixC4x4<T>& out, const vectorC3d<T>& p, const vectorC3d<T>& n) {
    out.setIdentity();
    const T c[3] = {n.x, n.y, n.z};
    for (int32_t r = 0; r < 3; ++r) {
      for (int32_t k = 0; k < 3; ++k) out.at(r, k) = (r == k ? T(1) : T()) - 2 * c[r] * c[k];
    }
    out.setRow(3, n.scaled(2 * p.dot(n)));
  }
};
