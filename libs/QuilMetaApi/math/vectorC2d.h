// vectorC2d<T>: a 2D point or direction (x, y).
#pragma once

#include <cmath>

template <class T>
struct vectorC2d {
  T x = T();
  T y = T();

  constexpr vectorC2d() = default;
  constexpr vectorC2d(T ax, T ay) : x(ax), y(ay) {}

  constexpr vectorC2d operator+(const vectorC2d& o) const { return {x + o.x, y + o.y}; }
  constexpr vectorC2d operator-(const vectorC2d& o) const { return {x - o.x, y - o.y}; }
  constexpr vectorC2d operator*(T f) const { return {x * f, y * f}; }
  constexpr vectorC2d operator/(T f) const { return {x / f, y / f}; }
  vectorC2d& operator+=(const vectorC2d& o) { return *this = *this + o; }
  vectorC2d& operator-=(const vectorC2d& o) { return *this = *this - o; }
  constexpr bool operator==(const vectorC2d& o) const = default;

  constexpr T dot(const vectorC2d& o) const { return x * o.x + y * o.y; }
  // The z component of the 3D cross product: positive when o lies counter-clockwise of this.
  constexpr T cross(const vectorC2d& o) const { return x * o.y - y * o.x; }
  T length() const { return std::sqrt(dot(*this)); }
  // This direction with length 1 (non-finite for the zero vector).
  vectorC2d normalized() const { return *this / length(); }
  vectorC2d rescaled(T newLength) const { return normalized() * newLength; }
  // Turned counter-clockwise by 90 degrees.
  constexpr vectorC2d perpendicular() const { return {-y, x}; }

  // Both coordinates differ by at most tolerance.
  bool isEqual(const vectorC2d& o, T tolerance) const {
    return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
  }
  // Parallel or anti-parallel: |1 - |cos angle|| at most 1e-10.
  bool isParallel(const vectorC2d& o) const {
    return std::fabs(1 - std::fabs(dot(o)) / (length() * o.length())) <= T(1e-10);
  }
};

// The name the toolkit layer uses for a 2D vector of doubles.
using vectorC2dDbl = vectorC2d<double>;
