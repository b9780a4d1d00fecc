/*
 * Runs Euclid's algorithm on doubles: floatGcd folds an array through floatPairGcd, which takes
 * each remainder from floatRemainder. The other functions stand alone, and none keeps state
 * between calls.
 */
#include "QuilMetaApi/m3dgeom/featPatternNumeric.h"

#include <cmath>

double floatRemainder(double a, double b) {
  // fmod by a divisor of 0 or below gives NaN or a meaningless remainder.
  if (b <= 1e-6) return 0;
  const double r1 = std::fmod(a, b - 1e-6);
  const double r2 = std::fmod(a, b + 1e-6);
  // Near a multiple of b the two remainders land at opposite ends: for a = 6, b = 3 they are about
  // 0.000002 and 2.999999, so their gap exceeds 1.5 and the answer is 0.
  if (std::fabs(r2 - r1) > 0.5 * b) return 0;
  const double mean = (r1 + r2) * 0.5;
  if (mean < 0 || std::fabs(mean - b) < 1e-6) return 0;
  return mean;
}

double floatPairGcd(double x, double y) {
  if (x == 0) return y;
  if (y == 0) return x;
  // Bounded: a NaN remainder never falls below 1e-8.
  for (int32_t step = 0; step < 100; ++step) {
    // With x below y the first step only swaps them: 4 and 6 become 6 and 4, then 4 and 2, which
    // answers 2.
    const double r = floatRemainder(x, y);
    if (r < 1e-8) return y;
    x = y;
    y = r;
  }
  return y;
}

double floatGcd(int32_t count, const double* values) {
  int32_t reference = -1;
  for (int32_t k = 0; k < count && reference < 0; ++k) {
    if (values[k] > 1e-8) reference = k;
  }
  if (reference < 0) return 0;
  const double r = values[reference];
  double acc = 1.0;
  for (int32_t j = 0; j < count; ++j) {
    // For 6 and 4 the ratio 0.667 folded into 1 gives 0.333, scaled back to 2.
    if (j != reference && values[j] > 1e-8) acc = floatPairGcd(values[j] / r, acc);
  }
  return acc * r;
}

void shellSortDoubles(double* values, int32_t count) {
  int32_t gap = 1;
  if (count / 9 >= 2) {
    gap = 4;
    while (gap < count / 9) gap = 3 * gap + 1;
  }
  for (; gap > 0; gap /= 3) {
    for (int32_t i = gap; i < count; ++i) {
      const double held = values[i];
      int32_t j = i;
      for (; j >= gap && held < values[j - gap]; j -= gap) values[j] = values[j - gap];
      values[j] = held;
    }
  }
}

double obliqueDistance(const vec2dT& origin, const vec2dT& slide, const vec2dT& axis, const vec2dT& point) {
  vec2dT meet;
  (void)intersectLines2d(point, point + slide, origin, origin + axis, meet);
  return (meet - origin).length();
}

double snappedRemainder(double a, double b) {
  const double r = std::fmod(a, b);
  return std::fabs(r - b) < 1e-10 ? 0 : r;
}
