// The Inventor geometry tools on the stand-in's transient geometry and built features: matrices
// through the coordinate system of a transient matrix, sketch points and lines (the saved sketch
// compared with geometry.psx), the point and normal sampled on a face, the point-on-face test and
// the distance from a point to an edge.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "invToolsTestSupport.h"
#include "inventor/invtools.h"

namespace {

using namespace invtoolstest;

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "geometry.psx");
  return f;
}

// Element by element within tolerance.
::testing::AssertionResult sameMatrix(const matrixC4x4<double>& actual, const matrixC4x4<double>& expected,
                                      double tolerance) {
  for (int k = 0; k < 16; ++k)
    if (!(std::fabs(actual[k] - expected[k]) <= tolerance))
      return ::testing::AssertionFailure()
             << "element " << k << ": " << actual[k] << " is not " << expected[k];
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult near3(const double* actual, std::vector<double> expected, double tolerance) {
  for (int k = 0; k < 3; ++k)
    if (!(std::fabs(actual[k] - expected[static_cast<size_t>(k)]) <= tolerance))
      return ::testing::AssertionFailure()
             << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ")";
  return ::testing::AssertionSuccess();
}

class invGeometryTest : public invToolsTest {};

TEST_F(invGeometryTest, MatricesTravelThroughTheCoordinateSystemOfATransientMatrix) {
  const dispPtrT unit = method(geometry_.get(), ids::transientGeometry::createMatrix);
  matrixC4x4<double> read;
  for (int k = 0; k < 16; ++k) read[k] = 7;
  invMatrixToMeta(read, unit.get());
  EXPECT_TRUE(sameMatrix(read, matrixC4x4<double>::identity(), 0));

  // A frame rotated 30 degrees about (1, 1, 1) at (1, -2, 3.5); the elements no frame has (3, 7,
  // 11, 15) are not carried.
  matrixC4x4<double> frame;
  frame.setRotation(vectorC3d<double>(1, 1, 1), 30.0);
  frame.setTranslation(vectorC3d<double>(1, -2, 3.5));
  matrixC4x4<double> sent = frame;
  sent[3] = 5;
  sent[7] = -6;
  sent[11] = 0.25;
  sent[15] = 9;
  dispPtrT made;
  metaMatrixToInv(made, sent, geometry_.get());
  ASSERT_TRUE(made);
  invMatrixToMeta(read, made.get());
  EXPECT_TRUE(sameMatrix(read, frame, 1e-12));
  EXPECT_EQ(read[3], 0.0);
  EXPECT_EQ(read[15], 1.0);
  EXPECT_THROW(invMatrixToMeta(read, nullptr), _com_error);
  EXPECT_THROW(metaMatrixToInv(made, frame, nullptr), _com_error);
}

TEST_F(invGeometryTest, SketchPointsFromTheModelAndALineBetweenThem) {
  const dispPtrT part = newDocument(12290);
  const dispPtrT sketch = sketchOnXY(part.get());
  const double a[3] = {1.5, -2, 0}, b[3] = {4, 0.25, 3};
  dispPtrT first, second;
  modelToSketchPoint(first, sketch.get(), a, geometry_.get());
  modelToSketchPoint(second, sketch.get(), b, geometry_.get());
  ASSERT_TRUE(first && second);
  addSketchLineByPoints(sketch.get(), first.get(), second.get());
  dispPtrT point;
  createInvPoint(point, a, geometry_.get());
  double coordinates[3] = {};
  for (int k = 0; k < 3; ++k) coordinates[k] = QuilCadWin::getDouble(point.get(), ids::coordinates::x + k);
  EXPECT_TRUE(near3(coordinates, {1.5, -2, 0}, 0));
  const metaObjectC saved = this->saved(part.get(), "sketch.ipt");
  EXPECT_TRUE(sameTree(childNamed(saved.getThis(), "SKETCHES"), fixture().part("SKETCH_LINE", "SKETCHES")));
}

// A triangle (2, 1), (4, 1), (4, 0) and an L-shaped polygon in the box [2, 4] x [0, 1], extruded
// by 1: their caps at the sketch's plane have that box as parameter range.
class invFaceTest : public invGeometryTest {
 protected:
  void SetUp() override {
    invGeometryTest::SetUp();
    part_ = newDocument(12290);
    triangle_ = extrudedPolygon(part_.get(), {{2, 1}, {4, 1}, {4, 0}}, 1);
    corner_ = extrudedPolygon(part_.get(), {{2, 0.95}, {2, 1}, {4, 1}, {4, 0}, {3.95, 0}, {3.95, 0.95}}, 1);
    ASSERT_TRUE(triangle_ && corner_);
  }
  // The feature's cap at z = 0.
  dispPtrT bottomCap(IDispatch* feature) {
    for (int32_t k = 1; k <= 2; ++k) {
      dispPtrT face = faceOf(feature, k);
      double point[3], normal[3];
      sampleFacePointAndNormal(face.get(), point, normal);
      if (std::fabs(point[2]) < 1e-12) return face;
    }
    ADD_FAILURE() << "no cap at z = 0";
    return dispPtrT();
  }
  dispPtrT part_, triangle_, corner_;
};

TEST_F(invFaceTest, SampledPointsStepAcrossTheRangeAndFallBackToTheTenth) {
  // The range of the caps lies away from zero: the candidates step by a tenth of its width, (2,
  // 0), (2.2, 0.1), ..., and the first on the triangle is (3, 0.5).
  double point[3], normal[3];
  const dispPtrT cap = bottomCap(triangle_.get());
  sampleFacePointAndNormal(cap.get(), point, normal);
  EXPECT_TRUE(near3(point, {3, 0.5, 0}, 1e-12));
  EXPECT_TRUE(near3(normal, {0, 0, -1}, 1e-12));
  // No candidate lies on the L: the tenth, (3.8, 0.9), is taken.
  sampleFacePointAndNormal(bottomCap(corner_.get()).get(), point, normal);
  EXPECT_TRUE(near3(point, {3.8, 0.9, 0}, 1e-12));
  EXPECT_TRUE(near3(normal, {0, 0, -1}, 1e-12));
  // A side face of the triangle: the wall from (4, 1) down to (4, 0).
  sampleFacePointAndNormal(faceOf(triangle_.get(), 4).get(), point, normal);
  EXPECT_NEAR(point[0], 4, 1e-12);
  EXPECT_TRUE(near3(normal, {1, 0, 0}, 1e-12));
  EXPECT_THROW(sampleFacePointAndNormal(nullptr, point, normal), _com_error);
}

TEST_F(invFaceTest, APointIsOnTheFaceOnlyWhereItsParametersAreAndWithinAMillionth) {
  const dispPtrT cap = bottomCap(triangle_.get());
  struct caseS {
    double point[3];
    int32_t on;
  };
  const caseS cases[] = {
      {{3.5, 0.9, 0}, 1},    {{3.5, 0.9, 1e-6}, 0}, {{3.5, 0.9, -1e-6}, 0},
      {{3.5, 0.9, 5e-7}, 1}, {{2.5, 0.2, 0}, 0},    {{4, 0, 0}, 1},
  };
  for (const caseS& c : cases)
    EXPECT_EQ(isPointOnFace(c.point, cap.get()), c.on)
        << c.point[0] << " " << c.point[1] << " " << c.point[2];
  EXPECT_THROW(isPointOnFace(cases[0].point, nullptr), _com_error);
}

TEST_F(invGeometryTest, DistanceFromAPointToACircularEdge) {
  const dispPtrT part = newDocument(12290);
  const dispPtrT sketch = sketchOnXY(part.get());
  const dispPtrT centre =
      method(child(sketch.get(), ids::sketch::sketchPoints).get(), ids::sketch::addPoint,
             {_variant_t(method(geometry_.get(), idCreatePoint2d, {_variant_t(1.0), _variant_t(2.0)}).get()),
              ids::vbool(false)});
  (void)method(child(sketch.get(), 90136).get(), 90148, {_variant_t(centre.get()), _variant_t(0.5)});
  const dispPtrT cylinder = extrudeSketch(part.get(), sketch.get(), 2);
  // The circle at z = 0 bounds one of the caps.
  dispPtrT circle;
  for (int32_t k = 1; k <= 2 && !circle; ++k) {
    dispPtrT edge = item(child(faceOf(cylinder.get(), k).get(), idFaceEdges).get(), 1);
    const double on[3] = {1.5, 2, 0};
    if (distancePointToEdge(edge.get(), on) < 1e-9) circle = edge;
  }
  ASSERT_TRUE(circle);
  const double angle = 2.2;
  const double onCircle[3] = {1 + 0.5 * std::cos(angle), 2 + 0.5 * std::sin(angle), 0};
  EXPECT_NEAR(distancePointToEdge(circle.get(), onCircle), 0, 1e-12);
  const double above[3] = {onCircle[0], onCircle[1], 0.3};
  EXPECT_NEAR(distancePointToEdge(circle.get(), above), 0.3, 1e-12);
  const double outside[3] = {1 + 0.8 * std::cos(angle), 2 + 0.8 * std::sin(angle), -0.4};
  EXPECT_NEAR(distancePointToEdge(circle.get(), outside), 0.5, 1e-12);
  EXPECT_THROW(distancePointToEdge(nullptr, onCircle), _com_error);
}

}  // namespace
