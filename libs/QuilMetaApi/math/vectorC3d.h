// vectorC3d<T>: a 3D point or direction (x, y, z).
#pragma once

#include <cmath>

template <class T>
struct vectorC3d {
  T x = T();
  T y = T();
  T z = T();

  constexpr vectorC3d() = default;
  constexpr vectorC3d(T ax, T ay, T az) : x(ax), y(ay), z(az) {}

  static constexpr vectorC3d zero() { return {}; }

  constexpr vectorC3d operator+(const vectorC3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr vectorC3d operator-(const vectorC3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr vectorC3d operator*(T f) const { return scaled(f); }
  vectorC3d& operator+=(const vectorC3d& o) { return *this = *this + o; }
  vectorC3d& operator-=(const vectorC3d& o) { return *this = *this - o; }
  constexpr bool operator==(const vectorC3d& o) const = default;

  constexpr vectorC3d scaled(T f) const { return {x * f, y * f, z * f}; }
  constexpr T dot(const vectorC3d& o) const { return x * o.x + y * o.y + z * o.z; }
  // this x o.
  constexpr vectorC3d cross(const vectorC3d& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  T length() const { return std::sqrt(dot(*this)); }
  // This direction with length 1 (non-finite for the zero vector).
  vectorC3d normalized() const { return scaled(1 / length()); }
  vectorC3d rescaled(T newLength) const { return normalized().scaled(newLength); }
};

// Each coordinate of a and b differs by at most tolerance.
template <class T>
bool isSamePoint3d(const vectorC3d<T>& a, const vectorC3d<T>& b, T tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
         std::fabs(a.z - b.z) <= tolerance;
}
