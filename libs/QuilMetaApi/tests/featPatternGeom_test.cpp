// Pattern recognition: one table over the pattern fixtures with the result fields and index lists
// of both detectors, then the numeric helpers at their tolerances and on the inputs that must end.
#include "QuilMetaApi/m3dgeom/featPatternGeom.h"

// g++ 12 at -O3 takes the empty vectors inside the case tables' aggregates for used uninitialised
// when it inlines the tables' destructors (-Wmaybe-uninitialized, a known false positive of that
// compiler); every member is initialised by the aggregate initialisation.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3dgeom/featPatternNumeric.h"
#include "metaTestSupport.h"

namespace {

constexpr double kPi = 3.141592653589793;

const metaFixtureC& fixture() {
  static const metaFixtureC f("libs/QuilMetaApi/tests/data/pattern", "patterns.psx");
  return f;
}

std::vector<int32_t> asVector(const patternIndexListT& list) {
  std::vector<int32_t> out;
  for (uint32_t k = 0; k < list.count(); ++k) out.push_back(list[k]);
  return out;
}

vec2dT atDegrees(double degrees) { return {std::cos(degrees * kPi / 180), std::sin(degrees * kPi / 180)}; }

struct circleS {
  int32_t valid;
  vec2dT centre;
  double radius;
  double pitch;
  int32_t counterclockwise;
  int32_t detected;
  std::vector<int32_t> indexes;
  int32_t ordered;
  int32_t instances;
};

struct linearS {
  bool check;  // the fields below are compared
  int32_t valid;
  double firstDegrees;
  double secondDegrees;
  double firstSpacing;
  double secondSpacing;
  int32_t firstCount;
  int32_t secondCount;
  std::vector<int32_t> indexes;  // empty: detectWithReference fails
  int32_t ordered;
};

struct caseS {
  const char* name;
  int32_t includeBase;
  double tolerance;
  uint32_t pointCount;
  vec2dT firstPoint;
  circleS circle;
  linearS linear;
};

const double r2 = std::sqrt(2.0);
const circleS kNoCircle{0, {0, 0}, -1, 0, 1, 0, {}, 0, 0};
const linearS kUnchecked{false, 0, 0, 0, 0, 0, 0, 0, {}, 0};

TEST(featPatternGeom, DetectorsAnswerTheExpectedResultFieldsAndIndexes) {
  const caseS cases[] = {
      {"COLLINEAR", 1, 0.5, 3, {0, 0}, kNoCircle, {true, 1, 0, 90, 1, 0, 3, 1, {0, 1, 2}, 1}},
      {"BASEPLUSONE", 1, 0.5, 2, {0, 0}, kNoCircle, {true, 1, 0, 90, 2, 0, 2, 1, {0, 1}, 1}},
      {"NEARBASE", 1, 0.5, 2, {1, 1}, kNoCircle, {true, 1, 0, 90, 2, 0, 2, 1, {0, 1}, 1}},
      {"QUARTERS",
       1,
       0.5,
       4,
       {1, 0},
       {1, {0, 0}, 1, 90, 1, 1, {0, 1, 2, 3}, 1, 4},
       {true, 1, 135, 225, r2, r2, 2, 2, {0, 1, 2, 3}, 1}},
      {"QUARTERSGAP",
       1,
       0.5,
       3,
       {1, 0},
       {1, {0, 0}, 1, 90, 1, 1, {0, 1, 3}, 0, 4},
       {true, 1, 135, 225, r2, r2, 2, 2, {0, 1, 2}, 1}},
      // Fails for its pitch: centre and radius stay as computed, the pitch reads 0.
      {"SMALLPITCH", 1, 0.5, 3, {100, 0}, {0, {0, 0}, 100, 0, 1, 0, {}, 0, 0}, kUnchecked},
      {"GRID", 1, 0.5, 6, {0, 0}, kNoCircle, {true, 1, 0, 90, 1, 1, 3, 2, {0, 1, 2, 3, 4, 5}, 1}},
      // The first spacing fails; the second keeps the value of reset.
      {"BEHIND", 1, 0.5, 4, {0, 0}, kNoCircle, {true, 0, 0, 90, -1, 1, 0, 0, {}, 0}},
      {"FAR", 1, 0.5, 3, {0, 0}, kNoCircle, {true, 0, 0, 90, 1, 0, 101, 1, {}, 0}},
      {"SNAPPED", 1, 0.5, 2, {0, 0}, kNoCircle, {true, 1, 45, 135, 10, 0, 2, 1, {0, 1}, 1}},
      {"UNSNAPPED", 1, 0.5, 2, {0, 0}, kNoCircle, {true, 1, 44.9999, 134.9999, 10, 0, 2, 1, {0, 1}, 1}},
      // Without the base the circle is still recognised but not detected; the linear test answers
      // 0 at once.
      {"NOBASE", 0, 0.5, 4, {1, 0}, {1, {0, 0}, 1, 90, 1, 0, {}, 0, 0}, {true, 0, 0, 0, 1, 1, 0, 0, {}, 0}},
      {"TILTED", 1, 0.5, 6, {2, 3}, kNoCircle, {true, 1, 0, 90, 1, 1, 3, 2, {0, 1, 2, 3, 4, 5}, 1}},
      // With tolerance 0 the missing step must not pass for a pitch of 0.
      {"NANPOINT", 1, 0.0, 4, {1, 0}, {0, {0, 0}, -1, 0, 1, 0, {}, 0, 0}, kUnchecked},
      {"HUGE", 1, 0.5, 3, {0, 0}, kNoCircle, {true, 0, 0, 90, 0.005000277555622379, 0, INT_MAX, 1, {}, 0}},
      // A point 1e-4 off the circle of the others moves the centre by 7e-5: refused; 1e-7 off
      // moves it by 7e-8: accepted.
      {"OFFCIRCLE", 1, 0.5, 4, {10.0001, 0}, {0, {0, 0}, 10, 0, 1, 0, {}, 0, 0}, kUnchecked},
      {"NEARCIRCLE", 1, 0.5, 4, {10.0000001, 0}, {1, {0, 0}, 10, 90, 1, 1, {0, 1, 2, 3}, 1, 4}, kUnchecked},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    const metaObjectC tree = fixture().input(c.name);
    const m3dFeatPatternC pattern(tree.getThis(), false);

    featPatternGeomCircleC circle(pattern, c.includeBase, c.tolerance);
    patternPointListT points;
    EXPECT_TRUE((points.add(vec2dT(9, 9))));
    circle.getPoints(points);
    EXPECT_EQ(points.count(), c.pointCount);
    EXPECT_TRUE(circle.getFirstPoint().isEqual(c.firstPoint, 1e-12));

    const circleS& e = c.circle;
    EXPECT_EQ(circle.evaluate(), e.valid);
    EXPECT_EQ(circle.valid, e.valid);
    // A point that is not a number leaves no centre to compare.
    if (!std::isnan(circle.centre.x)) {
      EXPECT_TRUE(circle.getCentre().isEqual(e.centre, 1e-9));
      EXPECT_NEAR(circle.radius, e.radius, 1e-9);
    }
    EXPECT_NEAR(circle.getPitch(), e.pitch, 1e-9);
    EXPECT_EQ(circle.counterclockwise, e.counterclockwise);
    EXPECT_EQ(circle.isClockwise(), e.counterclockwise ? 0 : 1);
    patternIndexListT indexes;
    EXPECT_EQ(circle.detect(indexes), e.detected);
    EXPECT_EQ(asVector(indexes), e.indexes);
    EXPECT_EQ(circle.isOrdered(nullptr), e.ordered);
    EXPECT_EQ(circle.getInstanceCount(), e.instances);

    const linearS& l = c.linear;
    if (!l.check) continue;
    featPatternGeomLinearC linear(pattern, c.includeBase);
    EXPECT_EQ(linear.evaluate(), l.valid);
    EXPECT_EQ(linear.valid, l.valid);
    if (c.includeBase) {
      EXPECT_TRUE(linear.firstDirection.isEqual(atDegrees(l.firstDegrees), 1e-12));
      EXPECT_TRUE(linear.secondDirection.isEqual(atDegrees(l.secondDegrees), 1e-12));
    }
    EXPECT_NEAR(linear.firstSpacing, l.firstSpacing, 1e-9);
    EXPECT_NEAR(linear.secondSpacing, l.secondSpacing, 1e-9);
    EXPECT_EQ(linear.firstCount, l.firstCount);
    EXPECT_EQ(linear.secondCount, l.secondCount);
    patternIndexListT grid;
    EXPECT_TRUE(grid.add(77));
    EXPECT_EQ(linear.detectWithReference(grid), l.valid);
    // A failing detection leaves the caller's list as it was.
    EXPECT_EQ(asVector(grid), l.valid ? l.indexes : std::vector<int32_t>{77});
    EXPECT_EQ(linear.isOrdered(nullptr), l.ordered);
  }
}

TEST(featPatternGeom, PointsOnALineAreNoCircleWhateverCentreTheirBisectorsGive) {
  // The bisectors of the three points of SLANTED are not exactly parallel: they meet far away,
  // where the points look alike within the tolerance. No circle, no pitch, no positions.
  const metaObjectC tree = fixture().input("SLANTED");
  featPatternGeomCircleC circle(m3dFeatPatternC(tree.getThis(), false), 1, 0.5);
  EXPECT_EQ(circle.evaluate(), 0);
  EXPECT_EQ(circle.valid, 0);
  EXPECT_EQ(circle.getPitch(), 0);
  patternIndexListT indexes;
  EXPECT_EQ(circle.detect(indexes), 0);
  EXPECT_EQ(circle.getInstanceCount(), 0);
}

TEST(featPatternGeom, SnappingTo45DegreesIsExactAndAnUnsnappedDirectionIsKept) {
  const metaObjectC snapped = fixture().input("SNAPPED");
  featPatternGeomLinearC a(m3dFeatPatternC(snapped.getThis(), false), 1);
  ASSERT_EQ(a.evaluate(), 1);
  EXPECT_EQ(a.firstDirection.x, std::cos(45 * kPi / 180));
  EXPECT_EQ(a.firstDirection.y, std::sin(45 * kPi / 180));
  const metaObjectC kept = fixture().input("UNSNAPPED");
  featPatternGeomLinearC b(m3dFeatPatternC(kept.getThis(), false), 1);
  ASSERT_EQ(b.evaluate(), 1);
  EXPECT_GT(std::fabs(b.firstDirection.x - std::cos(45 * kPi / 180)), 1e-7);
}

TEST(featPatternGeom, IsOrderedJudgesAGivenListAndResetRestoresTheStartState) {
  const metaObjectC tree = fixture().input("QUARTERS");
  featPatternGeomCircleC circle(m3dFeatPatternC(tree.getThis(), false), 1, 0.5);
  patternIndexListT list;
  EXPECT_EQ(circle.isOrdered(&list), 1);  // an empty list
  EXPECT_TRUE(list.add(0));
  EXPECT_TRUE(list.add(2));
  EXPECT_EQ(circle.isOrdered(&list), 0);
  ASSERT_EQ(circle.evaluate(), 1);
  circle.reset();
  EXPECT_EQ(circle.valid, 0);
  EXPECT_EQ(circle.radius, -1);
  EXPECT_EQ(circle.getPitch(), 0);
  EXPECT_EQ(circle.detect(list), 0);
  EXPECT_EQ(list.count(), 0u);
  // evaluate again recomputes everything from the points.
  EXPECT_EQ(circle.evaluate(), 1);
  EXPECT_NEAR(circle.getPitch(), 90, 1e-9);
}

// Numeric helpers ----------------------------------------------------------------------------------

TEST(featPatternNumeric, GcdsFindTheCommonStepWithinTheirTolerances) {
  const double quarters[] = {90, 180, 270};
  EXPECT_NEAR(floatGcd(3, quarters), 90, 1e-9);
  const double reversed[] = {270, 180, 90};
  EXPECT_NEAR(floatGcd(3, reversed), 90, 1e-9);
  const double negligible[] = {1e-8, 0, -5, 1e-9};
  EXPECT_EQ(floatGcd(4, negligible), 0);
  EXPECT_EQ(floatGcd(0, negligible), 0);
  // Values of 1e-8 or less are ignored beside others.
  const double mixed[] = {0, 1e-8, 0.3, 0.6};
  EXPECT_NEAR(floatGcd(4, mixed), 0.3, 1e-6);
  const double tenths[] = {0.3, 0.6};
  EXPECT_NEAR(floatGcd(2, tenths), 0.3, 1e-6);
  EXPECT_EQ(floatPairGcd(0, 4), 4);
  EXPECT_EQ(floatPairGcd(4, 0), 4);
  EXPECT_NEAR(floatPairGcd(12, 8), 4, 1e-6);
}

TEST(featPatternNumeric, RemaindersNearAMultipleAreZero) {
  struct caseS {
    double a, b, expected;
  };
  const caseS cases[] = {
      {3.0000001, 1, 0},  // within the tolerance above a multiple
      {2.9999999, 1, 0},  // and below it
      {2.5, 1, 0.5},
      {7, 2, 1},
      {0.5, 1, 0.5},
      // A divisor of 1e-6 or less has no positive lower divisor: 0.
      {5, 1e-6, 0},
      {5, 5e-7, 0},
      {5, 0, 0},
      {5, -3, 0},
  };
  for (const caseS& c : cases) EXPECT_NEAR(floatRemainder(c.a, c.b), c.expected, 1e-6) << c.a << " " << c.b;
  EXPECT_EQ(snappedRemainder(100, 90), 10);
  EXPECT_EQ(snappedRemainder(180 - 1e-11, 90), 0);
  EXPECT_NEAR(snappedRemainder(180 - 1e-9, 90), 90 - 1e-9, 1e-12);
}

TEST(featPatternNumeric, GuardedGcdInputsEnd) {
  // A divisor at or below 1e-6 ends the steps at once with that divisor.
  EXPECT_EQ(floatPairGcd(5, 5e-7), 5e-7);
  EXPECT_EQ(floatPairGcd(5, 1e-6), 1e-6);
  const double tiny[] = {1, 5e-7};
  EXPECT_TRUE(std::isfinite(floatGcd(2, tiny)));
  // NaN never falls below 1e-8: the bounded steps end with the current divisor.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(floatPairGcd(nan, 1)));
  EXPECT_TRUE(std::isnan(floatPairGcd(1, nan)));
  EXPECT_TRUE(std::isfinite(floatPairGcd(1e300, 3e-300)));
}

TEST(featPatternNumeric, ShellSortSortsAscendingForEveryGapSequence) {
  for (int32_t count : {0, 1, 2, 17, 18, 40, 200}) {
    std::vector<double> values;
    for (int32_t k = 0; k < count; ++k)
      values.push_back(std::fmod(k * 37.5, 11.0) - 5 + (k % 3 == 0 ? 0 : 0.25));
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    shellSortDoubles(values.data(), count);
    EXPECT_EQ(values, sorted) << count;
  }
}

TEST(featPatternNumeric, ObliqueDistanceMeasuresAlongTheAxis) {
  EXPECT_NEAR(obliqueDistance({0, 0}, {0, 1}, {1, 0}, {3, 5}), 3, 1e-12);
  // Sliding along a skewed direction onto the axis.
  EXPECT_NEAR(obliqueDistance({1, 1}, {1, 1}, {1, 0}, {4, 3}), 1, 1e-12);
  // Behind the origin the distance stays positive.
  EXPECT_NEAR(obliqueDistance({0, 0}, {0, 1}, {1, 0}, {-2, 5}), 2, 1e-12);
  // Parallel lines: the distance to (0, 0).
  EXPECT_NEAR(obliqueDistance({3, 4}, {1, 0}, {1, 0}, {7, 4}), 5, 1e-12);
}

}  // namespace
