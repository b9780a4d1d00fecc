// The geometry kit's nearest points of faces (within their range, loop and holes) and edges, the
// distance from a whole surface, and the number form of faces and edges.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cad/automation/autoGeometry.h"

namespace {

using namespace cadauto;

// Builds small faces and edges with known shapes and compares what the kit answers with points and
// distances worked out by hand. Points in space go in, nearest points come out, and faces are also
// asked in their two surface parameters. The last test turns faces and edges into lists of numbers
// and back, and compares the lists exactly, without the tolerance used for coordinates.
constexpr double pi = std::numbers::pi, within = 1e-12;

void expectNear(const vec3T& actual, const vec3T& expected, const std::string& label) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], within) << label << " [" << k << "]";
}

// A square 0..4 x 0..4 in the plane z = 1 with a round hole of radius 1 about (2, 2).
faceS squareWithHole() {
  // The lower corner is left at its default, which the square counts on being (0, 0).
  faceS face;
  // X, Y, Z and then the origin, so the parameters of this face are the x and y of space and the
  // plane lies at z = 1.
  face.surface.frame = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}};
  face.high = {4, 4};
  face.loop = loopT{loopElementS::lineOf({0, 0}, {4, 0}), loopElementS::lineOf({4, 0}, {4, 4}),
                    loopElementS::lineOf({4, 4}, {0, 4}), loopElementS::lineOf({0, 4}, {0, 0})};
  // Holes are loops in the same two parameters as the outer loop, so the circle is given as (2, 2)
  // without a height.
  face.holes.push_back({loopElementS::circleOf({2, 2}, 1)});
  return face;
}

TEST(autoGeometryNearestTest, NearestPointsOfFacesKeepToTheirRangeLoopAndHoles) {
  const faceS square = squareWithHole();
  faceS half;  // a half cylinder of radius 2 about z, angles 0 to pi, heights 0 to 3
  half.surface.kind = surfaceS::cylinder;
  half.surface.radius = 2;
  half.high = {pi, 3};
  // Over the hole, (2.5, 2) lies 0.5 from the centre and is pushed out to the rim at (3, 2). On
  // the half cylinder (3, -0.1) has an angle just under 2 pi, outside 0 to pi; clamping that
  // number would give the end at pi, but the start is nearer in space, so (2, 0, 1) is expected.
  struct caseS {
    const char* label;
    const faceS* face;
    vec3T from, nearest;
  } cases[] = {
      {"above the square", &square, {3.5, 0.5, 7}, {3.5, 0.5, 1}},
      {"beside the square", &square, {6, 1, 1}, {4, 1, 1}},
      {"above the hole", &square, {2.5, 2, 3}, {3, 2, 1}},
      {"on the hole's rim", &square, {2, 3, 1}, {2, 3, 1}},
      {"outside the half cylinder", &half, {0, 5, 1}, {0, 2, 1}},
      {"above it", &half, {2, 0, 5}, {2, 0, 3}},
      {"past its end angle", &half, {-3, -0.1, 1}, {-2, 0, 1}},
      {"past its start angle", &half, {3, -0.1, 1}, {2, 0, 1}},
  };
  for (const caseS& c : cases) expectNear(c.face->nearest(c.from), c.nearest, c.label);
  EXPECT_TRUE(square.holds({3.5, 3.5}, 0));
  EXPECT_FALSE(square.holds({2, 2}, 0)) << "within the hole";
  // (2, 3) is exactly 1 from the hole's centre. A point on the border belongs to the face, and the
  // tolerance keeps rounding from deciding it.
  EXPECT_TRUE(square.holds({2, 3}, 1e-9)) << "on the hole's border";
  // A ray through the hole meets nothing of the square.
  EXPECT_TRUE(square.hits({2, 2, 5}, {0, 0, -1}, 1e-9).empty());
  EXPECT_EQ(square.hits({0.5, 0.5, 5}, {0, 0, -1}, 1e-9).size(), 1u);
}

TEST(autoGeometryNearestTest, NearestPointsOfEdgesAndDistancesFromWholeSurfaces) {
  edgeS line;
  // The start is left at its default, the origin, so the line runs 10 along X.
  line.end = {10, 0, 0};
  edgeS arc;  // a quarter of the circle of radius 2 about (0, 0, 1)
  arc.kind = edgeS::circle;
  arc.frame.origin = {0, 0, 1};
  arc.radius = 2;
  arc.high = pi / 2;
  // Beyond the arc the nearer end wins: (-1, 3) stands at about 108 degrees, closer to the end at
  // 90, and (3, -1) at about -18, closer to the start at 0. Within the arc (3, 3) is drawn in to
  // radius 2, which gives sqrt 2 for both coordinates.
  struct caseS {
    const char* label;
    const edgeS* edge;
    vec3T from, nearest;
  } cases[] = {
      {"beside the line", &line, {4, 3, 0}, {4, 0, 0}},
      {"before its start", &line, {-2, 1, 0}, {0, 0, 0}},
      {"past its end", &line, {12, 1, 0}, {10, 0, 0}},
      {"within the arc", &arc, {3, 3, 1}, {std::sqrt(2.0), std::sqrt(2.0), 1}},
      {"past the arc, nearer its end", &arc, {-1, 3, 1}, {0, 2, 1}},
      {"past the arc, nearer its start", &arc, {3, -1, 1}, {2, 0, 1}},
  };
  for (const caseS& c : cases) expectNear(c.edge->nearest(c.from), c.nearest, c.label);
  // A line is measured by length from its start and a circle by angle, so last() is 10 for the one
  // and pi / 2 for the other.
  EXPECT_DOUBLE_EQ(line.last(), 10);
  EXPECT_DOUBLE_EQ(arc.last(), pi / 2);
  surfaceS plane, cylinder, cone;
  cylinder.kind = surfaceS::cylinder;
  cylinder.radius = 2;
  cone.kind = surfaceS::cone;
  cone.angle = pi / 4;
  // Whole surfaces have no range. The height 7 doesn't matter to the cylinder, where 5 - 2 = 3,
  // and the distance from the plane has no sign.
  EXPECT_NEAR(plane.distance({5, 5, -3}), 3, within);
  EXPECT_NEAR(cylinder.distance({0, 5, 7}), 3, within);
  EXPECT_NEAR(cone.distance({3, 0, 3}), 0, within);
  // At height 4 a cone of 45 degrees has radius 4, so the point is 2 short of it horizontally;
  // measured at right angles to the cone's line that is 2 * cos 45 = sqrt 2.
  EXPECT_NEAR(cone.distance({2, 0, 4}), std::sqrt(2.0), within);
}

TEST(autoGeometryNearestTest, FacesAndEdgesComeBackFromTheirNumbers) {
  faceS cone;
  cone.surface.kind = surfaceS::cone;
  cone.surface.angle = 0.3;
  cone.surface.frame = frameS::ofPlane({0, 0, -1}, {1, 2, 3});
  cone.low = {0, 1};
  cone.high = {2 * pi, 4};
  cone.outward = false;
  // The two faces differ in what the number form has to carry: one has a loop and a hole, the
  // other has neither but is a cone with its own frame and points inward.
  for (const faceS& face : {squareWithHole(), cone}) {
    const faceS back = faceOf(numbersOf(face));
    EXPECT_EQ(numbersOf(back), numbersOf(face));
    EXPECT_EQ(back.holes.size(), face.holes.size());
    EXPECT_EQ(back.loop.has_value(), face.loop.has_value());
  }
  edgeS circle;
  circle.kind = edgeS::circle;
  circle.frame.origin = {1, 1, 1};
  circle.radius = 3;
  circle.high = pi;
  EXPECT_EQ(numbersOf(edgeOf(numbersOf(circle))), numbersOf(circle));
  // Numbers of no such form: the default face and edge.
  std::vector<double> cut = numbersOf(squareWithHole());
  // A list that is one number short must be refused as a whole and give the default face, not a
  // face with part of its values set.
  cut.pop_back();
  const std::vector<double> plain = numbersOf(faceS{});
  for (const std::vector<double>& wrong : {cut, std::vector<double>{9}, std::vector<double>(22, 7.0)})
    EXPECT_EQ(numbersOf(faceOf(wrong)), plain);
  EXPECT_EQ(numbersOf(edgeOf({1, 2, 3})), numbersOf(edgeS{}));
}

}  // namespace
