// The angle constants of the model layer: stored angles are degrees, computations use radians.
#pragma once

inline constexpr double metaPi = 3.141592653589793;
// The default angular step of tessellations, 5 degrees in radians.
inline constexpr double metaDefaultStep = 0.08726646259971647;

constexpr double metaDegToRad(double degrees) { return degrees * metaPi / 180; }
constexpr double metaRadToDeg(double radians) { return radians * 180 / metaPi; }
