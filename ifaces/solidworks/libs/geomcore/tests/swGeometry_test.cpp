// Plane frames and point projection, and the conversions between the system's matrix, the
// transform array and the math objects of the SolidWorks stand-in.
#include <cmath>
#include <string>

#include "QuilCadWin/safeArrayConvert.h"
#include "solidworks/swGeometry.h"
#include "swFakeObject.h"
#include "swLinkTestSupport.h"

namespace {

using swtest::heldC;
using vec = vectorC3d<double>;

::testing::AssertionResult near(const vec& a, const vec& b) {
  // The comparison allows 1e-12 for rounding. On a miss both points are printed, since a bare
  // false would not show which coordinate is off.
  if (isSamePoint3d(a, b, 1e-12)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x
                                       << ", " << b.y << ", " << b.z << ")";
}

TEST(swGeometryTest, FeetOnLinesAndFramesOnPlanes) {
  struct footS {
    const char* what;
    vec p, a, b, foot;
  };
  // The foot is a + t(b - a) with t = (p - a)·(b - a) / |b - a|². For the slanted line t = (0·1 +
  // 2·1) / 2 = 1, which gives (1, 1, 0). The point (5, 0, 0) has t = 2.5 and stays where it is, so
  // the line is not cut off at b. When a equals b the divisor is zero, and the expected foot is
  // that one point.
  const footS feet[] = {
      {"above the line", {1, 1, 0}, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}},
      {"on the line", {5, 0, 0}, {0, 0, 0}, {2, 0, 0}, {5, 0, 0}},
      {"beside a slanted line", {0, 2, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}},
      {"a line of one point", {3, 4, 5}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
  };
  for (const footS& c : feet) {
    SCOPED_TRACE(c.what);
    // No expected foot has a coordinate of -7, so a call that leaves its output untouched fails.
    vec foot{-7, -7, -7};
    projectPointOnLine(foot, c.p, c.a, c.b);
    EXPECT_TRUE(near(foot, c.foot));
  }

  struct frameS {
    const char* what;
    vec q, n, origin, x, y;
  };
  // The origin is the point of the plane nearest the world origin, not q: for q = (7, -2, 5) and
  // normal z it is (q·n)n = (0, 0, 5). The x axis is world x where the normal leaves it usable,
  // otherwise world y. The y axis is n × x, so for normal y it is (0, 1, 0) × (1, 0, 0) = (0, 0,
  // -1).
  const frameS frames[] = {
      {"the xy plane at z 5", {0, 0, 5}, {0, 0, 1}, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}},
      {"the same plane through another point", {7, -2, 5}, {0, 0, 1}, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}},
      {"normal x: the world x point is unusable", {3, 4, 5}, {1, 0, 0}, {3, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"normal y", {1, 2, 3}, {0, 1, 0}, {0, 2, 0}, {1, 0, 0}, {0, 0, -1}},
      {"normal -z", {0, 0, 2}, {0, 0, -1}, {0, 0, 2}, {1, 0, 0}, {0, -1, 0}},
  };
  for (const frameS& c : frames) {
    SCOPED_TRACE(c.what);
    vec origin;
    planeFrame frame;
    rotationBetweenDirections(c.q, c.n, origin, frame, 1e-8);
    EXPECT_TRUE(near(origin, c.origin));
    EXPECT_TRUE(near(frame.geomRecordPoint(), c.x));
    EXPECT_TRUE(near(frame.geomRecordPointA(), c.y));
    EXPECT_TRUE(near(frame.geomRecordPointB(), c.n));
  }
  // The normal is kept as given, not normalised.
  vec origin;
  planeFrame frame;
  rotationBetweenDirections({0, 0, 0}, {0, 0, 2}, origin, frame, 1e-8);
  EXPECT_TRUE(near(frame.zAxis, {0, 0, 2}));
  // The setter has to reach the same field that the rotation filled, so zAxis is read directly
  // here.
  frame.setGeomRecordPointB({1, 0, 0});
  EXPECT_TRUE(near(frame.zAxis, {1, 0, 0}));
}

// A VARIANT holding a new array of the values.
VARIANT arrayVariant(std::initializer_list<double> values) {
  CComSafeArray<double> array;
  QuilCadWin::doublesToSafeArray(values.begin(), static_cast<int32_t>(values.size()), array);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_ARRAY | VT_R8;
  // Detach hands the array over to the VARIANT; without it the CComSafeArray would destroy the
  // data on return. Whoever receives the VARIANT has to clear it.
  value.parray = array.Detach();
  return value;
}

matrixC4x4<double> sample() {
  matrixC4x4<double> m;
  // Sixteen different non-zero values make a swapped element visible, and also one that should
  // have been ignored or reset, such as 4, 8, 12 and 16 in the last column.
  for (int32_t i = 0; i < 16; ++i) m[i] = i + 1;
  return m;
}

TEST(swGeometryTest, TransformArraysAndMatrices) {
  // Translation (10, 20, 30) and scale 2: the scale is dropped.
  matrixC4x4<double> m = matrixC4x4<double>::zero();
  // The array holds three rotation rows of three, then the translation at 9 to 11 and the scale at
  // 12. The matrix has rows of four, so array elements 3 to 5 land in m[4] to m[6] and 9 to 11 in
  // m[12] to m[14].
  swTransformToMatrix(m, arrayVariant({0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30, 2, 0, 0, 0}));
  const double expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;
  // Twelve values are enough.
  swTransformToMatrix(m, arrayVariant({1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6}));
  EXPECT_TRUE(near(m.getTranslation(), {4, 5, 6}));
  EXPECT_EQ(m[15], 1.0);

  // Elements 3, 7, 11 and 15 are not read.
  const matrixC4x4<double> source = sample();
  double order[16];
  // With 99 everywhere beforehand, the scale 1 at index 12 and the zeros at 13 to 15 must be
  // written by the call itself.
  for (double& value : order) value = 99;
  matrixToSwTransformOrder(source, order);
  const double ordered[16] = {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, 1, 0, 0, 0};
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(order[i], ordered[i]) << i;

  // Ordering and reading back gives the rotation block and translation, element 15 = 1.
  VARIANT variant;
  VariantInit(&variant);
  matrixToSwTransformVariant(variant, source);
  // This is an assertion because the next line reads through parray, which is only meaningful for
  // an array.
  ASSERT_EQ(variant.vt, VT_ARRAY | VT_R8);
  EXPECT_EQ(variant.parray->rgsabound[0].cElements, 16u);
  matrixC4x4<double> back;
  swTransformToMatrix(back, variant);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(back[i], i % 4 == 3 ? (i == 15 ? 1.0 : 0.0) : source[i]) << i;
}

TEST(swGeometryTest, ATransformArrayTooShortOrNotOfDoublesIsRefusedAndStillCleared) {
  const matrixC4x4<double> before = sample();
  // Each case starts from a fresh copy of the matrix and must leave it unchanged. The VARIANT is
  // copied bit by bit, so it shares its array or object with the caller's, and the caller must not
  // clear it a second time.
  const auto refused = [&](VARIANT value) {
    matrixC4x4<double> m = before;
    try {
      swTransformToMatrix(m, value);
      ADD_FAILURE() << "no error raised";
    } catch (const _com_error& error) {
      EXPECT_EQ(error.Error(), E_INVALIDARG);
    }
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(m[i], before[i]);
  };
  {
    SCOPED_TRACE("eleven values");
    // Nine rotation values and only two of the translation: one short of the twelve needed.
    refused(arrayVariant({1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20}));
  }
  {
    SCOPED_TRACE("no array");
    VARIANT empty;
    VariantInit(&empty);
    refused(empty);
  }
  {
    SCOPED_TRACE("an array of integers");
    // Twelve elements would be enough, so only the element type can cause the refusal.
    CComSafeArray<LONG> integers(12);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_ARRAY | VT_I4;
    value.parray = integers.Detach();
    refused(value);
  }
  {
    // An object instead of an array: refused, and the reference the VARIANT held is released.
    SCOPED_TRACE("an object");
    swlinktest::fakeObjectC<IDispatch> object;
    // This reference belongs to the VARIANT. Clearing the VARIANT gives it back, which leaves the
    // count at 1 for the object on the stack.
    object.AddRef();
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = &object;
    refused(value);
    EXPECT_EQ(object.references, 1u);
  }
}

TEST(swGeometryTest, VectorsTurnByTheRotationOnlyAndSmallEntriesBecomeZero) {
  matrixC4x4<double> translation = matrixC4x4<double>::identity();
  translation.setTranslation({10, 20, 30});
  EXPECT_TRUE(near(vectorFromOrigin(translation, {1, 2, 3}), {1, 2, 3}));
  matrixC4x4<double> turned = translation;
  turned.setRow(0, {0, 1, 0});
  turned.setRow(1, {-1, 0, 0});
  // The vector multiplies the rows from the left: 1·(0, 1, 0) + 2·(-1, 0, 0) + 3·(0, 0, 1) = (-2,
  // 1, 3). The translation (10, 20, 30) adds nothing.
  EXPECT_TRUE(near(vectorFromOrigin(turned, {1, 2, 3}), {-2, 1, 3}));

  matrixC4x4<double> m = sample();
  m[1] = 1e-9;
  m[2] = -1e-9;
  m[3] = 1e-3;
  // The limit applies to the magnitude, so -1e-9 is cleared like 1e-9, while 1e-3 stays exactly as
  // it was.
  zeroSmallEntries(m, 1e-6);
  EXPECT_EQ(m[1], 0.0);
  EXPECT_EQ(m[2], 0.0);
  EXPECT_EQ(m[3], 1e-3);
  EXPECT_EQ(m[0], 1.0);
}

// A math vector that answers two values only.
class shortVectorC : public swlinktest::fakeObjectC<ISwMathVector> {
 public:
  // The status is S_OK, so a reader can notice the missing third value only by checking the
  // array's length.
  HRESULT ArrayData(VARIANT* values) override {
    *values = arrayVariant({1, 2});
    return S_OK;
  }
};

class swMathObjectTest : public swtest::solidWorksTest {
 protected:
  void SetUp() override {
    solidWorksTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the utility
    // without checking it again.
    ASSERT_EQ(app_->GetMathUtility(utility.out()), S_OK);
    ASSERT_TRUE(utility);
  }
  heldC<ISwMathUtility> utility;
};

TEST_F(swMathObjectTest, MathTransformsCarryTheRowsAndTheirScale) {
  // A math transform of scale 2 from the utility: element 15 is its scale.
  swcom::swPtrC<ISwMathVector> rows[4];
  const vec values[4] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 20, 30}};
  for (int32_t k = 0; k < 4; ++k) pointToMathVector(rows[k], values[k], utility.p);
  vec read;
  mathVectorToPoint(read, rows[3].get());
  EXPECT_TRUE(near(read, {10, 20, 30}));
  heldC<ISwMathTransform> scaled;
  ASSERT_EQ(
      utility->CreateTransform(rows[0].get(), rows[1].get(), rows[2].get(), rows[3].get(), 2.0, scaled.out()),
      S_OK);
  matrixC4x4<double> m;
  mathTransformToMatrix(scaled.p, m);
  // Unlike swTransformToMatrix, which drops the scale, mathTransformToMatrix keeps it in element
  // 15, here 2.
  const double expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 2};
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;

  // A matrix made into a math transform has scale 1 and gives its rows back; the transform's
  // array is the transform-array order.
  const matrixC4x4<double> source = sample();
  swcom::swPtrC<ISwMathTransform> made;
  matrixToMathTransform(made, source, utility.p);
  ASSERT_TRUE(made);
  mathTransformToMatrix(made.get(), m);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(m[i], i == 15 ? 1.0 : i % 4 == 3 ? 0.0 : source[i]) << i;
  VARIANT array;
  VariantInit(&array);
  ASSERT_EQ(made->ArrayData(&array), S_OK);
  matrixC4x4<double> fromArray;
  swTransformToMatrix(fromArray, array);
  for (int32_t i = 0; i < 15; ++i) EXPECT_EQ(fromArray[i], m[i]) << i;

  // Two transforms were made through the utility.
  const std::vector<swtest::journalCallS> calls = journal();
  int32_t creations = 0;
  // The comparison adds 1 for each match: one direct call above and one made inside
  // matrixToMathTransform.
  for (const swtest::journalCallS& call : calls) creations += call.member == "CreateTransform";
  EXPECT_EQ(creations, 2);
}

TEST_F(swMathObjectTest, AShortMathVectorAndAMissingObjectAreRefused) {
  shortVectorC shortVector;
  // These values must survive the refusal, which shows that the point is not written before the
  // length is checked.
  vec point{7, 8, 9};
  try {
    mathVectorToPoint(point, &shortVector);
    FAIL() << "no error raised";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_INVALIDARG);
  }
  EXPECT_TRUE(near(point, {7, 8, 9}));
  swcom::swPtrC<ISwMathVector> none;
  try {
    pointToMathVector(none, {1, 2, 3}, nullptr);
    FAIL() << "no error raised";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
  EXPECT_FALSE(none);
  // A failed creation raises its status with the utility's identifier.
  swtest::swControl().addRule("SwMathUtility", "CreateVector", 0, E_FAIL);
  try {
    pointToMathVector(none, {1, 2, 3}, utility.p);
    FAIL() << "no error raised";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_FAIL);
    EXPECT_TRUE(IsEqualIID(error.GUID(), ISwMathUtility::iid));
  }
}

TEST_F(swMathObjectTest, APlanePlacementTakesThePlanesTurnedNormalAndThePosition) {
  const int32_t position = newPart();
  ASSERT_GT(position, 0);
  heldC<ISwModelDoc> doc;
  documentAt(position, doc);
  const swcom::swPtrC<ISwFeature> feature = swlinktest::featureWhere(
      doc.p, [](const std::u16string& name, const std::u16string&) { return name == u"Top Plane"; });
  ASSERT_TRUE(feature);
  const swcom::swPtrC<ISwRefPlane> plane = swcom::queryAs<ISwRefPlane>(feature.get());
  // The top plane's normal is (0, 1, 0); the reference turns y into x, the factor turns it round.
  matrixC4x4<double> reference = matrixC4x4<double>::identity();
  reference.setRow(0, {0, 1, 0});
  reference.setRow(1, {-1, 0, 0});
  reference.setTranslation({100, 100, 100});
  matrixC4x4<double> m;
  // The normal (0, 1, 0) picks row 1 of the reference, (-1, 0, 0), and the factor -1 makes it (1,
  // 0, 0), which becomes row 2. Rows 0 and 1 are the plane axes for a normal along x, as in the
  // frame table above. The position is taken as given: the reference's translation of 100 does not
  // enter.
  directionPlacementMatrix(m, plane.get(), {1, 2, 3}, reference, -1);
  EXPECT_TRUE(near(m.getRow(2), {1, 0, 0}));
  EXPECT_TRUE(near(m.getRow(0), {0, 1, 0}));
  EXPECT_TRUE(near(m.getRow(1), {0, 0, 1}));
  EXPECT_TRUE(near(m.getTranslation(), {1, 2, 3}));
  EXPECT_EQ(m[3], 0.0);
  EXPECT_EQ(m[15], 1.0);
}

}  // namespace
