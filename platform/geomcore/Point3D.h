// The math library's 3D point: three doubles.
#pragma once

// Carries three freely writable coordinates, the origin by default, and compares them exactly.
class Point3D {
 public:
  Point3D() = default;
  Point3D(double px, double py, double pz) : x(px), y(py), z(pz) {}

  // No tolerance is applied, so 0.1 + 0.2 differs from 0.3, and a point with a NaN coordinate is
  // unequal even to itself.
  friend bool operator==(const Point3D& a, const Point3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
  friend bool operator!=(const Point3D& a, const Point3D& b) { return !(a == b); }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};
