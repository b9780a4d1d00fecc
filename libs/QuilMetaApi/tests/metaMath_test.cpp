// The numeric value types and the plane helpers: products in the row-vector convention, rigid
// inverses, frames and rotations, 2D angles, intersections, circles and joined line records.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "QuilMetaApi/math/geom2d.h"
#include "QuilMetaApi/math/matrixC3x3.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/metaMatrix2d.h"
#include "QuilMetaApi/math/vectorC.h"

namespace {

using vec3 = vectorC3d<double>;
using vec2 = vectorC2d<double>;
using mat4 = matrixC4x4<double>;

// The tolerance is absolute and holds for each element or coordinate by itself. The values in
// these tests stay small, at most a few dozen, so rounding in a handful of products remains well
// below it.
constexpr double kEps = 1e-12;

::testing::AssertionResult near(const mat4& a, const mat4& b) {
  // The walk stops at the first element that differs, so a failure names one element and its two
  // values.
  for (int k = 0; k < 16; ++k) {
    if (std::fabs(a[k] - b[k]) > kEps) {
      return ::testing::AssertionFailure() << "element " << k << ": " << a[k] << " vs " << b[k];
    }
  }
  return ::testing::AssertionSuccess();
}
::testing::AssertionResult near(const vec3& a, const vec3& b) {
  if (isSamePoint3d(a, b, kEps)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}
::testing::AssertionResult near(const vec2& a, const vec2& b) {
  if (a.isEqual(b, kEps)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

// The identity comes first because a new matrix holds only zeros. Without its ones on the
// diagonal, every point would collapse onto t.
mat4 translation(const vec3& t) {
  mat4 m = mat4::identity();
  m.setTranslation(t);
  return m;
}

// The axis need not have unit length and the angle is in degrees. The rotation is written straight
// into a zeroed matrix, so setRotation has to supply the whole matrix, the last diagonal one
// included.
mat4 rotation(const vec3& axis, double degrees) {
  mat4 m;
  m.setRotation(axis, degrees);
  return m;
}

}  // namespace

// Each pair a, b is of unit length and perpendicular, which is what makes the frame rigid. In the
// last row, (1, 2, 3) × (0, 0, 1) = (2, -1, 0), whose dot product with (1, 2, 3) is 2 - 2 = 0.
TEST(matrixC4x4, TheInverseOfARigidFrameTimesTheFrameIsTheIdentity) {
  const struct {
    vec3 origin;
    vec3 a;
    vec3 b;
  } frames[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {{10, -20, 30}, {0, 1, 0}, {0, 0, 1}},
      {{1.5, 2.5, -3.5}, vec3(1, 1, 0).normalized(), vec3(-1, 1, 0).normalized()},
      {{-7, 0.25, 9}, vec3(1, 2, 3).normalized(), vec3(1, 2, 3).normalized().cross({0, 0, 1}).normalized()},
  };
  for (const auto& f : frames) {
    mat4 frame;
    frame.setFrame(f.origin, f.a, f.b);
    const mat4 inverse = frame.invertRigid();
    // Both orders are tried, since the inverse has to undo the frame and the frame has to undo the
    // inverse.
    EXPECT_TRUE(near(mat4::applyThen(frame, inverse), mat4::identity()));
    EXPECT_TRUE(near(mat4::applyThen(inverse, frame), mat4::identity()));
    // The frame takes its own origin's preimage (0, 0, 0) to the origin, and back.
    EXPECT_TRUE(near(frame.transformPoint({0, 0, 0}), f.origin));
    // The inverse's translation is the origin measured along the axes and negated, not just the
    // negated origin. In the second frame the axes are (0, 1, 0), (0, 0, 1) and (1, 0, 0), so the
    // origin (10, -20, 30) gives (20, -30, -10).
    EXPECT_TRUE(near(inverse.transformPoint(f.origin), {0, 0, 0}));
    EXPECT_GT(frame.determinant3(), 0);
  }
}

TEST(matrixC4x4, SetFrameWritesTheAxesAndTheOriginAsRows) {
  mat4 frame;
  // The axes are given with x and y swapped, so the third one has to come out as (0, 1, 0) × (1,
  // 0, 0) = (0, 0, -1). A fixed (0, 0, 1) would make the frame left-handed.
  frame.setFrame({4, 5, 6}, {0, 1, 0}, {1, 0, 0});
  EXPECT_TRUE(near(frame.getRow(0), {0, 1, 0}));
  EXPECT_TRUE(near(frame.getRow(1), {1, 0, 0}));
  EXPECT_TRUE(near(frame.getRow(2), {0, 0, -1}));
  EXPECT_TRUE(near(frame.getTranslation(), {4, 5, 6}));
  // The fourth column consists of constants, not of computed values, so it is compared exactly. In
  // a fresh matrix the zeros are there already, but the final 1 has to be written by setFrame.
  EXPECT_EQ(frame[3], 0);
  EXPECT_EQ(frame[7], 0);
  EXPECT_EQ(frame[11], 0);
  EXPECT_EQ(frame[15], 1);
  // The third row a × b keeps the frame right-handed.
  EXPECT_GT(frame.determinant3(), 0);
}

// The axis (0, 0, 5) shows that its length does not matter, and (0, 0, -1) that reversing it
// reverses the turn. A turn of 120 degrees about (1, 1, 1) moves the axes round in a cycle, x to
// y, y to z and z to x.
TEST(matrixC4x4, RotationsTurnCounterClockwiseLookingAgainstTheAxis) {
  const struct {
    vec3 axis;
    double degrees;
    vec3 in;
    vec3 out;
  } cases[] = {
      {{0, 0, 1}, 90, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, -90, {1, 0, 0}, {0, -1, 0}},
      {{0, 0, 5}, 90, {0, 1, 0}, {-1, 0, 0}}, {{0, 0, -1}, 90, {1, 0, 0}, {0, -1, 0}},
      {{1, 0, 0}, 90, {0, 1, 0}, {0, 0, 1}},  {{0, 1, 0}, 90, {0, 0, 1}, {1, 0, 0}},
      {{1, 1, 1}, 120, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, 180, {2, 3, 4}, {-2, -3, 4}},
  };
  for (const auto& c : cases) {
    const mat4 r = rotation(c.axis, c.degrees);
    EXPECT_TRUE(near(r.transformPoint(c.in), c.out)) << c.degrees << " degrees";
    EXPECT_TRUE(near(r.getTranslation(), {0, 0, 0}));
    // A determinant of 1 rules out both a mirror and a scale. An axis of length 5 that was not
    // normalized would show up here.
    EXPECT_NEAR(r.determinant3(), 1, kEps);
  }
}

TEST(matrixC4x4, MultiplyStoresBTimesAWhichAppliesBFirst) {
  const mat4 turn = rotation({0, 0, 1}, 90);
  const mat4 move = translation({10, 0, 0});
  mat4 out;
  // With row vectors the leftmost factor acts first. The result is therefore move · turn, although
  // turn is the first argument.
  mat4::multiply(turn, move, out);
  // move first, then turn: (1, 0, 0) → (11, 0, 0) → (0, 11, 0).
  EXPECT_TRUE(near(out.transformPoint({1, 0, 0}), {0, 11, 0}));
  EXPECT_TRUE(near(out, mat4::applyThen(move, turn)));
  // turn first, then move: (1, 0, 0) → (0, 1, 0) → (10, 1, 0).
  EXPECT_TRUE(near(mat4::applyThen(turn, move).transformPoint({1, 0, 0}), {10, 1, 0}));
  // The output may be one of the inputs.
  mat4 inPlace = turn;
  // The output here is also the first factor. Each result element needs a full row and a full
  // column of the inputs, so multiply must not read elements that it has already overwritten.
  mat4::multiply(inPlace, move, inPlace);
  EXPECT_TRUE(near(inPlace, out));
}

TEST(matrixC4x4, TransformsUseTheLastRowAsTranslation) {
  mat4 m = mat4::identity();
  m.setTranslation({10, 20, 30});
  EXPECT_TRUE(near(m.transformPoint({1, 2, 3}), {11, 22, 33}));
  double out[4];
  // With a fourth component of 1 the last row is added once, which gives the same point as
  // transformPoint. The fourth component stays 1 because the last column is (0, 0, 0, 1).
  EXPECT_EQ(m.transformVector4({1, 2, 3, 1}, out), 1);
  EXPECT_TRUE(near(vec3(out[0], out[1], out[2]), {11, 22, 33}));
  EXPECT_EQ(out[3], 1);
  // A direction (w = 0) is not moved.
  m.transformVector4({1, 2, 3, 0}, out);
  EXPECT_TRUE(near(vec3(out[0], out[1], out[2]), {1, 2, 3}));
  // No division by the fourth component.
  m[15] = 2;
  // The fourth component is now 2. Dividing by it would give (5.5, 11, 16.5) instead.
  EXPECT_TRUE(near(m.transformPoint({1, 2, 3}), {11, 22, 33}));
  // A point of a sketch plane: (x, y, 0, 1).
  EXPECT_TRUE(near(Matrix4X4C::transformPoint(m, vec2(1, 2)), {11, 22, 30}));
}

TEST(matrixC4x4, ZeroIdentityAndTransposition) {
  mat4 m;
  for (int k = 0; k < 16; ++k) EXPECT_EQ(m[k], 0);
  m.setIdentity();
  EXPECT_TRUE(near(m, mat4::identity()));
  // Sixteen different values make every misplaced element visible. After the transposition element
  // 1 holds 4 and element 4 holds 1.
  for (int k = 0; k < 16; ++k) m[k] = k;
  const mat4 t = m.transposed();
  mat4 copied;
  copied.setTransposed(m);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t.at(r, c), m.at(c, r));
  }
  EXPECT_TRUE(near(copied, t));
  m.setZero();
  EXPECT_TRUE(near(m, mat4::zero()));
}

// Each case: the 16 values in, the 16 values out (rows X, Y, Z, origin; the fourth column kept).
TEST(matrixC4x4, OrthonormalizeDividesXAndYAndRecomputesZ) {
  // This is the length of Z in the third case. X becomes (1, 0, 0) and Y becomes (r, r, 0), so X ×
  // Y is (0, 0, r). The row is stored at that length and not normalized again, which shows that
  // the result is orthonormal only when X and Y were perpendicular.
  const double r = 1 / std::sqrt(2.0);
  const struct {
    const char* name;
    double in[16];
    double out[16];
  } cases[] = {
      {"the identity stays",
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"rows of length 2, a wrong Z; origin kept as given",
       {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 5, 0, 10, 20, 30, 1},
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}},
      {"Y not perpendicular to X is kept, Z := X × Y",
       {3, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, -1, 2, -3, 1},
       {1, 0, 0, 0, r, r, 0, 0, 0, 0, r, 0, -1, 2, -3, 1}},
      {"a mirrored Z becomes right-handed",
       {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
       {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
      {"the fourth column is not touched",
       {0, 0, 4, 7, 0, 3, 0, 8, 1, 1, 1, 9, 4, 5, 6, 2},
       {0, 0, 1, 7, 0, 1, 0, 8, -1, 0, 0, 9, 4, 5, 6, 2}},
      {"a zero row is not divided",
       {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1},
       {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    mat4 m;
    mat4 expected;
    for (int k = 0; k < 16; ++k) {
      m[k] = c.in[k];
      expected[k] = c.out[k];
    }
    // The rows are changed in place. Z has to be computed after X and Y are divided: in the second
    // case the rows of length 2 would otherwise give a Z of length 4. A zero X stays zero, and so
    // does the Z made from it.
    m.orthonormalize();
    EXPECT_TRUE(near(m, expected)) << c.name;
  }
}

// Each case moves one element of a placement in turn (every one of the 16) by the offset; the
// answer at both tolerances the builders and exact comparisons use.
TEST(matrixC4x4, IsEqualComparesEveryElementWithinTheTolerance) {
  // A slanted axis and a translation fill the matrix with uneven values, so the offsets are added
  // to numbers of different sizes and not just to zeros and ones.
  mat4 base = rotation({1, 2, 3}, 30);
  base.setTranslation({5, -7, 11});
  // Every comparison with a NaN is false. isEqual therefore has to accept an element because it is
  // within the tolerance, not because it fails to be beyond it.
  const double nan = std::nan("");
  const struct {
    const char* name;
    double offset;
    bool within00001;
    bool within0;
  } cases[] = {
      {"unchanged", 0.0, true, true},
      {"half the tolerance", 0.00005, true, false},
      {"half the tolerance, negative", -0.00005, true, false},
      {"just below the tolerance", 0.000099, true, false},
      {"twice the tolerance", 0.0002, false, false},
      {"twice the tolerance, negative", -0.0002, false, false},
      {"not a number", nan, false, false},
  };
  for (const auto& c : cases) {
    for (int k = 0; k < 16; ++k) {
      mat4 moved = base;
      moved[k] += c.offset;
      EXPECT_EQ(moved.isEqual(base, 0.0001), c.within00001) << c.name << ", element " << k;
      // The answer must not depend on which of the two matrices is asked.
      EXPECT_EQ(base.isEqual(moved, 0.0001), c.within00001) << c.name << ", element " << k << ", swapped";
      EXPECT_EQ(moved.isEqual(base, 0.0), c.within0) << c.name << ", element " << k;
    }
  }
  // A difference of exactly the tolerance is still equal.
  mat4 edge = mat4::identity();
  // The values 0.25 and 0.125 are exact in binary, so the difference is exactly the tolerance.
  // With 0.0001 rounding would decide the answer.
  edge[13] = 0.25;
  EXPECT_TRUE(edge.isEqual(mat4::identity(), 0.25));
  EXPECT_FALSE(edge.isEqual(mat4::identity(), 0.125));
}

TEST(matrixC3x3, TransformsRowVectorsWithTheTranslationInTheLastRow) {
  matrixC3x3<double> m = matrixC3x3<double>::identity();
  m[6] = 10;
  m[7] = 20;
  EXPECT_TRUE(near(m.transformPoint({1, 2}), {11, 22}));
  vectorC3d<double> out;
  // A third component of 0 leaves out the last row, so the direction is not moved by (10, 20).
  EXPECT_EQ(m.transformVector3({1, 2, 0}, out), 1);
  EXPECT_TRUE(near(out, {1, 2, 0}));
  // A quarter turn: (x, y) → (-y, x) needs the images of the axes as rows.
  matrixC3x3<double> turn;
  // Only three elements are set, so the test relies on a new matrix holding zeros. Elements 0 and
  // 1 are the image of the x axis, (0, 1), and elements 3 and 4 that of the y axis, (-1, 0).
  turn[1] = 1;
  turn[3] = -1;
  turn[8] = 1;
  EXPECT_TRUE(near(turn.transformPoint({1, 0}), {0, 1}));
  EXPECT_TRUE(near(turn.transformPoint({0, 1}), {-1, 0}));
}

TEST(matrixC3x3, RotationZTurnsCounterClockwiseAndApplyThenKeepsTheOrderOfItsName) {
  const struct {
    double degrees;
    vec2 in;
    vec2 out;
  } turns[] = {
      {0, {1, 2}, {1, 2}},     {90, {1, 0}, {0, 1}},   {90, {1, 2}, {-2, 1}},
      {180, {1, 2}, {-1, -2}}, {-90, {1, 0}, {0, -1}}, {450, {1, 0}, {0, 1}},
  };
  for (const auto& turn : turns) {
    matrixC3x3<double> m;
    m[5] = 7;  // every element is set, whatever the matrix held
    // An angle beyond a full turn is allowed: 450 degrees acts as 90.
    m.setRotationZ(turn.degrees);
    EXPECT_TRUE(near(m.transformPoint(turn.in), turn.out)) << turn.degrees;
    EXPECT_EQ(m[2], 0.0);
    EXPECT_EQ(m[5], 0.0);
    EXPECT_EQ(m[6], 0.0);
    EXPECT_EQ(m[7], 0.0);
    EXPECT_EQ(m[8], 1.0);
  }
  matrixC3x3<double> quarter;
  quarter.setRotationZ(90);
  matrixC3x3<double> move = matrixC3x3<double>::identity();
  move[6] = 10;
  // Turned, then moved: (1, 2) → (-2, 1) → (8, 1); moved, then turned: (11, 2) → (-2, 11).
  EXPECT_TRUE(near(matrixC3x3<double>::applyThen(quarter, move).transformPoint({1, 2}), {8, 1}));
  EXPECT_TRUE(near(matrixC3x3<double>::applyThen(move, quarter).transformPoint({1, 2}), {-2, 11}));
  const matrixC3x3<double> same = matrixC3x3<double>::applyThen(matrixC3x3<double>::identity(), move);
  // Multiplying by the zeros and ones of the identity does not round, so exact equality can be
  // asked for.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(same[k], move[k]) << k;
}

TEST(vectorC, HoldsZeroedValuesAndItsSizeInBytes) {
  vectorC<double> v(3);
  EXPECT_EQ(v.count(), 3u);
  // The size is in bytes, not in elements: 3 doubles of 8 bytes make 24, and below 5 integers of 4
  // bytes make 20.
  EXPECT_EQ(v.getSize(), 24u);
  EXPECT_EQ(v[2], 0.0);
  vectorC<int32_t> ints(5);
  EXPECT_EQ(ints.getSize(), 20u);
  EXPECT_TRUE(vectorC<double>().isEmpty());
}

TEST(vectorC2d, EqualityWithinAToleranceAndParallelDirections) {
  // The tolerance is inclusive: both coordinates differ by exactly 1e-8.
  EXPECT_TRUE(vec2(0, 0).isEqual({1e-8, -1e-8}, 1e-8));
  EXPECT_FALSE(vec2(0, 0).isEqual({2e-8, 0}, 1e-8));
  EXPECT_TRUE(vec2(1, 2).isParallel({2, 4}));
  // Opposite directions count as parallel too. The pair (1, 2) and (2, 4.001) does not, because
  // its cross product is 4.001 - 4 = 0.001.
  EXPECT_TRUE(vec2(1, 2).isParallel({-3, -6}));
  EXPECT_FALSE(vec2(1, 2).isParallel({2, 4.001}));
  EXPECT_FALSE(vec2(1, 0).isParallel({0, 1}));
  // The argument is the new length, not a factor. The vector (3, 4) has length 5, so it is
  // doubled.
  EXPECT_TRUE(near(vec2(3, 4).rescaled(10), {6, 8}));
  EXPECT_TRUE(near(vec2(3, 4).perpendicular(), {-4, 3}));
  EXPECT_TRUE(near(vec2(3, 4) / 2, {1.5, 2}));
}

TEST(vectorC3d, ArithmeticAndCrossProduct) {
  EXPECT_TRUE(near(vec3(1, 0, 0).cross({0, 1, 0}), {0, 0, 1}));
  EXPECT_TRUE(near(vec3(1, 2, 3).scaled(2), {2, 4, 6}));
  EXPECT_EQ(vec3(1, 2, 3).dot({4, 5, 6}), 32);
  EXPECT_TRUE(near(vec3(1, 2, 3) - vec3(1, 2, 3), vec3::zero()));
}

// The last case tells a test of each coordinate from a test of the distance. All three coordinates
// are off by 1e-8, which is a distance of about 1.7e-8, and the points still count as the same.
TEST(isSamePoint3d, ComparesEachCoordinateWithinTheToleranceInclusive) {
  const struct {
    vec3 b;
    bool same;
  } cases[] = {
      {{1e-8, 0, 0}, true},  {{2e-8, 0, 0}, false},      {{0, -1e-8, 0}, true},
      {{0, 0, 2e-8}, false}, {{1e-8, 1e-8, 1e-8}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isSamePoint3d(vec3(0, 0, 0), c.b, 1e-8), c.same) << c.b.x << c.b.y << c.b.z;
}

// The angle runs from a to b, so swapping the two turns 90 into 270. Lengths do not matter. A
// direction about 5.7e-8 degrees clockwise of a is expected to answer 0, not almost 360.
TEST(angleBetween2d, AnswersTheCounterClockwiseAngleInDegrees) {
  const struct {
    vec2 a;
    vec2 b;
    double degrees;
  } cases[] = {
      {{1, 0}, {1, 0}, 0},
      {{1, 0}, {0, 1}, 90},
      {{1, 0}, {-1, 0}, 180},
      {{1, 0}, {0, -1}, 270},
      {{0, 1}, {1, 0}, 270},
      {{2, 0}, {3, 3}, 45},
      {{1, 0}, {1, -1e-9}, 0},
      // Just below a full turn: 359.99995 reduced by 359.9999.
      {{1, 0}, {std::cos(-0.00005 * M_PI / 180), std::sin(-0.00005 * M_PI / 180)}, 0.00005},
  };
  for (const auto& c : cases) {
    // The tolerance is wider than kEps, yet small enough to tell the last case's 0.00005 from 0.
    EXPECT_NEAR(angleBetween2d(c.a, c.b), c.degrees, 1e-6) << c.b.x << ", " << c.b.y;
  }
}

TEST(geom2d, IntersectionsFeetAndDistances) {
  // The value (7, 7) is no answer to any case here, so it shows whether a call wrote its output.
  // Parallel lines answer 0 and must leave it alone.
  vec2 out(7, 7);
  EXPECT_EQ(intersectLines2d({0, 0}, {2, 2}, {0, 2}, {2, 0}, out), 1);
  EXPECT_TRUE(near(out, {1, 1}));
  out = {7, 7};
  EXPECT_EQ(intersectLines2d({0, 0}, {1, 1}, {0, 1}, {1, 2}, out), 0);
  EXPECT_TRUE(near(out, {7, 7}));
  EXPECT_NEAR(pointLineDistance2d({0, 5}, {-1, 1}, {3, 1}), 4, kEps);
  EXPECT_TRUE(near(pointLineFoot2d({2, 5}, {-1, 1}, {3, 1}), {2, 1}));
  vec2 foot;
  EXPECT_NEAR(pointLineDistance2d({1, 1}, {0, 0}, {2, 2}, foot), 0, kEps);
  EXPECT_TRUE(near(foot, {1, 1}));
  // The foot of (0, 2) on the line y = x is (1, 1), one step away in each direction, hence the
  // distance √2.
  EXPECT_NEAR(pointLineDistance2d({0, 2}, {0, 0}, {2, 2}, foot), std::sqrt(2.0), kEps);
  EXPECT_TRUE(near(foot, {1, 1}));
}

TEST(circleThrough3Points, FindsTheCentreOrLeavesTheOutputForCollinearPoints) {
  const struct {
    vec2 a, b, c;
    int32_t result;
    vec2 centre;
  } cases[] = {
      {{1, 0}, {0, 1}, {-1, 0}, 1, {0, 0}},
      {{6, 5}, {5, 6}, {4, 5}, 1, {5, 5}},
      {{0, 0}, {1, 1}, {2, 2}, 0, {9, 9}},
      {{0, 0}, {1, 0}, {5, 0}, 0, {9, 9}},
  };
  for (const auto& c : cases) {
    // The centre (9, 9) is preset for every case. Collinear points have no circle, so the call
    // answers 0 and the preset value must survive.
    vec2 centre(9, 9);
    EXPECT_EQ(circleThrough3Points(c.a, c.b, c.c, centre), c.result);
    EXPECT_TRUE(near(centre, c.centre));
  }
}

TEST(metaMatrix2dC, RotatesCounterClockwise) {
  // A matrix made without an angle turns nothing. The angle of the others is in degrees.
  EXPECT_TRUE(near(metaMatrix2dC().apply(vec2(3, 4)), {3, 4}));
  EXPECT_TRUE(near(metaMatrix2dC(90).apply(vec2(1, 0)), {0, 1}));
  vec2 out;
  EXPECT_EQ(metaMatrix2dC(180).apply({1, 2}, out), 1);
  EXPECT_TRUE(near(out, {-1, -2}));
}

// The joined record stays at the place of the earlier one and keeps its direction. In the start to
// start case, (1, 0) to (0, 0) has its start moved to (2, 0), the far end of the other record. A
// gap of 1e-11 is closed and one of 1e-9 is kept.
TEST(joinTouchingLines2d, JoinsRecordsThatShareAnEndPoint) {
  struct caseS {
    const char* name;
    std::vector<segment2dS> in;
    std::vector<segment2dS> out;
  };
  const caseS cases[] = {
      {"end to start", {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}, {{{0, 0}, {2, 0}}}},
      {"end to end",
       {{{5, 5}, {6, 6}}, {{0, 0}, {1, 0}}, {{2, 0}, {1, 0}}},
       {{{5, 5}, {6, 6}}, {{0, 0}, {2, 0}}}},
      {"start to start", {{{1, 0}, {0, 0}}, {{1, 0}, {2, 0}}}, {{{2, 0}, {0, 0}}}},
      {"within 1e-10", {{{0, 0}, {1, 0}}, {{1 + 1e-11, 0}, {2, 0}}}, {{{0, 0}, {2, 0}}}},
      {"apart", {{{0, 0}, {1, 0}}, {{1 + 1e-9, 0}, {2, 0}}}, {{{0, 0}, {1, 0}}, {{1 + 1e-9, 0}, {2, 0}}}},
      {"chain of three", {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{2, 0}, {3, 0}}}, {{{0, 0}, {3, 0}}}},
  };
  for (const caseS& c : cases) {
    segment2dList list;
    for (const segment2dS& s : c.in) EXPECT_TRUE(list.add(s));
    // The list is joined in place, so its count drops by one with each join. The chain of three
    // ends as one record.
    joinTouchingLines2d(list);
    // A wrong count ends the test here, because the loop below uses the list's count to index the
    // expected records.
    ASSERT_EQ(list.count(), c.out.size()) << c.name;
    for (uint32_t k = 0; k < list.count(); ++k) {
      EXPECT_TRUE(near(list[k].start, c.out[k].start)) << c.name << " " << k;
      EXPECT_TRUE(near(list[k].end, c.out[k].end)) << c.name << " " << k;
    }
  }
}

TEST(Matrix4X4C, AMirrorReflectsAcrossThePlaneAndIsItsOwnInverse) {
  // The normal has unit length, as (1, 2, 2) has length 3. Only then does n.scaled(5) below lie
  // exactly 5 away from the plane.
  const vec3 n = vec3(1, 2, 2).scaled(1.0 / 3.0);
  const vec3 p(4, -1, 2);
  mat4 mirror;
  // The mirror also needs a translation, because the plane does not pass through the zero point.
  // Here p · n = (4 - 2 + 4) / 3 = 2, so the zero point goes to 4n.
  Matrix4X4C::setMirror(mirror, p, n);
  // A point of the plane stays; a point off it goes to the other side at the same distance.
  EXPECT_TRUE(near(mirror.transformPoint(p), p));
  const vec3 off = p + n.scaled(5);
  EXPECT_TRUE(near(mirror.transformPoint(off), p - n.scaled(5)));
  // Twice is the identity; the frame turns left-handed; the last column is (0, 0, 0, 1).
  EXPECT_TRUE(near(mat4::applyThen(mirror, mirror), mat4::identity()));
  EXPECT_LT(mirror.determinant3(), 0);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(mirror[4 * r + 3], r == 3 ? 1 : 0);
  // The plane x = 3: (5, 1, 1) goes to (1, 1, 1).
  Matrix4X4C::setMirror(mirror, vec3(3, 0, 0), vec3(1, 0, 0));
  // The matrix still held the slanted mirror when it was set again, so nothing of the old plane
  // may remain in it.
  EXPECT_TRUE(near(mirror.transformPoint({5, 1, 1}), {1, 1, 1}));
}
