// Floating-point helpers of the pattern recognition: a remainder and greatest common divisors
// that tolerate rounding error, an ascending Shell sort, the distance of a point along a skewed
// axis and a remainder that snaps to 0 next to the divisor.
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/geom2d.h"

// The remainder of a by b with a tolerance of 1e-6 on b: 0 when a lies within that tolerance of a
// multiple of b, else the mean of the remainders by b - 1e-6 and b + 1e-6 (0 when that mean is
// negative or within 1e-6 of b). 0 for b <= 1e-6, where the lower divisor would not be positive.
double floatRemainder(double a, double b);

// The greatest common divisor of x and y by Euclid's steps with floatRemainder; a remainder below
// 1e-8 ends them. 0 for one argument answers the other; after 100 steps the current divisor is
// answered, so that every input (NaN included) ends.
double floatPairGcd(double x, double y);

// The greatest common divisor of the values above 1e-8, relative to the first of them (in array
// order): each other value is divided by it and folded in with floatPairGcd starting from 1. 0
// when no value exceeds 1e-8.
double floatGcd(int32_t count, const double* values);

// Sorts values ascending in place (Shell sort: gaps ..., 40, 13, 4, 1, the largest at least
// count / 9; a single gap of 1 when count / 9 is below 2).
void shellSortDoubles(double* values, int32_t count);

// The distance from origin to the point where the line through point along slide meets the line
// through origin along axis; from origin to (0, 0) when the two are parallel.
double obliqueDistance(const vec2dT& origin, const vec2dT& slide, const vec2dT& axis, const vec2dT& point);

// fmod(a, b), with a result within 1e-10 of b counting as 0.
double snappedRemainder(double a, double b);
