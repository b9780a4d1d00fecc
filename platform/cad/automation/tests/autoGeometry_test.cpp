// The geometry kit: frames, loops and their areas, faces (points, parameters, normals, bounds and
// ray hits) and edges. Numbers agree within 1e-12 unless a case says otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cad/automation/autoGeometry.h"

namespace {

using namespace cadauto;

// Shapes with simple dimensions are put through the kit and the answers are compared with values
// worked out by hand. A frame places a surface in space, a surface with a range and an optional
// loop makes a face, and the loops live in the two parameters of that surface. Most tests are
// tables of labelled cases run by one loop, so a new case is a new row. Where both directions
// exist, from parameters to a point and back, a row is checked both ways.
constexpr double pi = std::numbers::pi, within = 1e-12;

void expectNear(const vec3T& actual, const vec3T& expected, const std::string& label) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], within) << label << " [" << k << "]";
}

TEST(autoGeometryTest, FramesOfMatricesAndOfPlanes) {
  // The sixteen numbers are four rows: X, Y, Z and the origin, with a fourth column that closes
  // each row. Here X is (0, 1, 0) and the origin (1, 2, 3), so one step along X lands on (1, 3,
  // 3).
  const frameS placed = frameS::fromMatrix({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
  expectNear(placed.at(1, 0, 0), {1, 3, 3}, "X of the placement");
  // (0, 2, 4) less the origin is (-1, 0, 1). Its products with X, Y and Z are 0, 1 and 1.
  expectNear(placed.local({0, 2, 4}), {0, 1, 1}, "local of a point");
  expectNear(frameS::fromMatrix({1, 2, 3}).x, {1, 0, 0}, "another count: the identity");
  struct caseS {
    const char* label;
    vec3T normal, x, y;
  };
  // X of the frame follows the X of space unless that is the normal, in which case Y takes its
  // place. Y of the frame is then Z cross X, so the frame stays right-handed: turning the normal
  // to -Z turns Y to (0, -1, 0). The normal may have any length, as the -2 shows.
  for (const caseS& c :
       {caseS{"XY", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, caseS{"reversed XY", {0, 0, -2}, {1, 0, 0}, {0, -1, 0}},
        caseS{"YZ: X is normal", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        caseS{"ZX", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        caseS{"tilted", {0, 1, 1}, {1, 0, 0}, {0, std::sqrt(0.5), -std::sqrt(0.5)}}}) {
    const frameS f = frameS::ofPlane(c.normal, {0, 0, 5});
    expectNear(f.x, c.x, c.label);
    expectNear(f.y, c.y, c.label);
    expectNear(f.z, unit(c.normal), c.label);
    expectNear(f.origin, {0, 0, 5}, c.label);
  }
}

// The elements of a case may come in any order and direction. Arcs are given by start, a point
// passed on the way, and end; arcThrough() answers an optional, and the dereferences here rely on
// the three points not lying on one line.
TEST(autoGeometryTest, ClosedLoopsOfElementsInAnyOrderAndTheirAreas) {
  const auto line = loopElementS::lineOf;
  // A slot: two lines and two half circles of radius 1, given out of order, one line turned.
  const std::vector<loopElementS> slot{
      line({0, 0}, {4, 0}), *loopElementS::arcThrough({0, 2}, {-1, 1}, {0, 0}), line({0, 2}, {4, 2}),
      *loopElementS::arcThrough({4, 0}, {5, 1}, {4, 2})};
  struct caseS {
    const char* label;
    std::vector<loopElementS> elements;
    size_t loops;
    double area;  // of the first loop, its sign dropped
  };
  // The slot is a 4 by 2 rectangle plus two half discs of radius 1: 8 + pi. The major arc runs
  // three quarters round the unit circle, a sector of 0.75 pi, and its chord adds the triangle of
  // 0.5 between the centre and the two ends.
  for (const caseS& c : {
           caseS{"a rectangle clockwise",
                 {line({0, 0}, {0, 1}), line({0, 1}, {2, 1}), line({2, 1}, {2, 0}), line({2, 0}, {0, 0})},
                 1,
                 2},
           caseS{"a circle", {loopElementS::circleOf({3, 4}, 5)}, 1, 25 * pi},
           caseS{"a slot", slot, 1, 8 + pi},
           caseS{"a major arc closed by its chord",
                 {*loopElementS::arcThrough({1, 0}, {-1, 0}, {0, 1}), line({0, 1}, {1, 0})},
                 1,
                 0.75 * pi + 0.5},
           caseS{"two loops",
                 {line({0, 0}, {1, 0}), line({1, 0}, {0, 1}), line({0, 1}, {0, 0}),
                  loopElementS::circleOf({5, 5}, 1)},
                 2,
                 pi},
       }) {
    // The second argument is the gap up to which two ends count as meeting. The answer is empty
    // when the elements don't close, so it is checked before any loop is read.
    const auto loops = closedLoops(c.elements, 1e-9);
    ASSERT_TRUE(loops) << c.label;
    ASSERT_EQ(loops->size(), c.loops) << c.label;
    // The sign depends on the direction in which the chain happened to be put together, so it is
    // dropped here; the clockwise case further down checks it.
    EXPECT_NEAR(std::fabs(signedArea(loops->front())), c.area, within) << c.label;
    // The circle is listed last in this case but comes first in the answer. The triangle (0, 0),
    // (1, 0), (0, 1) follows with +0.5, which is counter-clockwise.
    if (c.loops == 2) {
      EXPECT_NEAR(signedArea((*loops)[1]), 0.5, within) << c.label << ": the chain after the circle";
    }
    // Each chain runs from end to start.
    for (const loopT& loop : *loops)
      for (size_t k = 0; k < loop.size(); ++k) {
        // The modulo makes the last element meet the first, so the closing joint is tested too. In
        // a loop of one circle the element is compared with itself.
        const loopElementS& next = loop[(k + 1) % loop.size()];
        EXPECT_NEAR(std::hypot(loop[k].end[0] - next.start[0], loop[k].end[1] - next.start[1]), 0, 1e-9)
            << c.label << " " << k;
      }
  }
  // The triangle (0, 0), (0, 1), (1, 1) has an area of 0.5 and is walked clockwise, so the signed
  // area is -0.5.
  EXPECT_LT(
      signedArea(
          *closedLoops({line({0, 0}, {0, 1}), line({0, 1}, {1, 1}), line({1, 1}, {0, 0})}, 1e-9)->begin()),
      0)
      << "clockwise is negative";
  EXPECT_FALSE(closedLoops({line({0, 0}, {1, 0}), line({1, 0}, {1, 1})}, 1e-9)) << "open";
  // Three line ends meet at (1, 0), and three at (0, 0). With more than two, the next element of a
  // chain would be a guess, so the whole set is refused.
  EXPECT_FALSE(closedLoops(
      {line({0, 0}, {1, 0}), line({1, 0}, {0, 0}), line({1, 0}, {2, 0}), line({2, 0}, {0, 0})}, 1e-9))
      << "an end met by two";
  // No circle passes through three points on a line, hence the empty optional.
  EXPECT_FALSE(loopElementS::arcThrough({0, 0}, {1, 1}, {2, 2})) << "three points on a line";
}

TEST(autoGeometryTest, PointsInsideLoopsOfLinesAndArcs) {
  const auto line = loopElementS::lineOf;
  // A half disc of radius 2 above the X axis.
  const loopT half{line({-2, 0}, {2, 0}), *loopElementS::arcThrough({2, 0}, {0, 2}, {-2, 0})};
  const loopT ring{loopElementS::circleOf({0, 0}, 1)};
  // The loop is held by reference; `half` and `ring` outlive the table.
  struct caseS {
    const char* label;
    const loopT& loop;
    vec2T point;
    bool inside;
  };
  // The disc has radius 2, so squares decide: (1.3, 1.5) gives 3.94, under 4, while (1.5, 1.5)
  // gives 4.5. With a tolerance of 1e-9 a point 1e-10 past the arc still counts as inside and one
  // 1e-8 past it doesn't.
  for (const caseS& c :
       {caseS{"the half disc's middle", half, {0, 1}, true}, caseS{"below its line", half, {0, -0.5}, false},
        caseS{"beyond its arc", half, {1.5, 1.5}, false},
        caseS{"inside near the arc", half, {1.3, 1.5}, true}, caseS{"on the arc", half, {0, 2}, true},
        caseS{"on the line", half, {1, 0}, true},
        caseS{"within the tolerance of the arc", half, {0, 2 + 1e-10}, true},
        caseS{"beyond the tolerance of the arc", half, {0, 2 + 1e-8}, false},
        caseS{"inside a circle", ring, {0.5, 0.5}, true}, caseS{"outside a circle", ring, {0.8, 0.8}, false}})
    EXPECT_EQ(insideLoop(c.loop, c.point, 1e-9), c.inside) << c.label;
}

TEST(autoGeometryTest, FacesAnswerPointsParametersNormalsAndBounds) {
  faceS cylinder;
  // Kind, frame and radius. The parameters of a cylinder are the angle about its axis and the
  // height along it, which is what low and high bound below.
  cylinder.surface = {surfaceS::cylinder, frameS::ofPlane({0, 0, 1}, {0, 0, 0}), 5};
  cylinder.low = {0, 0};
  cylinder.high = {2 * pi, 10};
  faceS plane;
  // With the normal -Z the frame's Y points to -Y of space, so the point (0.5, 0.5, 2) has the
  // parameters (0.5, -0.5). The origin's z of 2 puts the plane at that height.
  plane.surface = {surfaceS::plane, frameS::ofPlane({0, 0, -1}, {0, 0, 2})};
  plane.low = {-1, -1};
  plane.high = {1, 1};
  // The loop narrows the range. (0.9, -0.9) is within the square from -1 to 1, but 0.81 + 0.81 is
  // more than 1, so the circle leaves it out.
  plane.loop = loopT{loopElementS::circleOf({0, 0}, 1)};
  struct caseS {
    const char* label;
    const faceS& face;
    vec3T point;
    vec2T parameters;
    vec3T normal;
    bool holds;
  };
  // Angles run from 0 up to a full turn and don't go negative: (0, -5) is at 1.5 pi, not at -pi /
  // 2. Parameters are answered for points outside the range as well; it is holds() that applies
  // the bounds.
  for (const caseS& c : {
           caseS{"on the cylinder", cylinder, {5, 0, 5}, {0, 5}, {1, 0, 0}, true},
           caseS{"on its top bound", cylinder, {5, 0, 10}, {0, 10}, {1, 0, 0}, true},
           caseS{"at a quarter turn", cylinder, {0, 5, 1}, {pi / 2, 1}, {0, 1, 0}, true},
           caseS{"three quarters", cylinder, {0, -5, 1}, {1.5 * pi, 1}, {0, -1, 0}, true},
           caseS{"above its range", cylinder, {5, 0, 10.5}, {0, 10.5}, {1, 0, 0}, false},
           caseS{"inside the plane's circle", plane, {0.5, 0.5, 2}, {0.5, -0.5}, {0, 0, -1}, true},
           caseS{"in the range, out of the circle", plane, {0.9, 0.9, 2}, {0.9, -0.9}, {0, 0, -1}, false},
       }) {
    const vec2T p = c.face.parameters(c.point);
    EXPECT_NEAR(p[0], c.parameters[0], within) << c.label;
    EXPECT_NEAR(p[1], c.parameters[1], within) << c.label;
    // The way back from the computed parameters, not from the expected ones, so an error in either
    // direction shows.
    expectNear(c.face.point(p), c.point, c.label);
    expectNear(c.face.normal(p), c.normal, c.label);
    EXPECT_EQ(c.face.holds(p, 1e-9), c.holds) << c.label;
  }
  // A point off the cylinder projects onto it, 1e-5 away.
  const vec3T off{5 + 1e-5, 0, 5};
  // Going to parameters and back drops the part of the point that is off the surface. What is left
  // over is the distance from the cylinder.
  EXPECT_NEAR(length(cylinder.point(cylinder.parameters(off)) - off), 1e-5, 1e-12);
  faceS inner = cylinder;
  // The flag turns the normal round but leaves the surface and its parameters as they are.
  inner.outward = false;
  expectNear(inner.normal({0, 5}), {-1, 0, 0}, "a face pointing into the solid");
}

TEST(autoGeometryTest, RaysMeetFacesWithinTheirBoundsNearestFirst) {
  faceS cylinder;
  cylinder.surface = {surfaceS::cylinder, frameS::ofPlane({0, 0, 1}, {0, 0, 0}), 5};
  cylinder.low = {0, 0};
  // The surface still goes all round; the range of angles is what removes the half towards -Y.
  cylinder.high = {pi, 10};  // the half towards +Y
  faceS cap;
  cap.surface = {surfaceS::plane, frameS::ofPlane({0, 0, 1}, {0, 0, 10})};
  cap.low = {-5, -5};
  cap.high = {5, 5};
  cap.loop = loopT{loopElementS::circleOf({0, 0}, 5)};
  struct caseS {
    const char* label;
    const faceS& face;
    vec3T origin, direction;
    std::vector<double> along;
  };
  // From y = -10 the full cylinder would be met at y = -5 and y = 5, but the first point is on the
  // missing half, so 15 remains. A ray parallel to the axis meets nothing, a hit behind the origin
  // is dropped, and a ray starting on the face counts with distance 0.
  for (const caseS& c : {
           caseS{"through the half cylinder", cylinder, {0, -10, 5}, {0, 1, 0}, {15}},
           caseS{"from its axis", cylinder, {0, 0, 5}, {0, 1, 0}, {5}},
           caseS{"missing its other half", cylinder, {0, 0, 5}, {0, -1, 0}, {}},
           caseS{"above its height", cylinder, {0, -10, 11}, {0, 1, 0}, {}},
           caseS{"along its axis", cylinder, {0, 0, -1}, {0, 0, 1}, {}},
           caseS{"down onto the cap", cap, {0, 0, 20}, {0, 0, -1}, {10}},
           caseS{"the cap behind the ray", cap, {0, 0, 20}, {0, 0, 1}, {}},
           caseS{"beside the cap's circle", cap, {4.5, 4.5, 20}, {0, 0, -1}, {}},
           caseS{"from a point on the cap", cap, {1, 1, 10}, {0, 0, -1}, {0}},
       }) {
    const std::vector<double> along = c.face.hits(c.origin, c.direction, 1e-9);
    ASSERT_EQ(along.size(), c.along.size()) << c.label;
    for (size_t k = 0; k < along.size(); ++k) EXPECT_NEAR(along[k], c.along[k], within) << c.label;
  }
  // The same ray as in the first case: with the full turn restored, the near wall at distance 5
  // comes back and has to stand before 15.
  cylinder.high = {2 * pi, 10};
  const std::vector<double> both = cylinder.hits({0, -10, 5}, {0, 1, 0}, 1e-9);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_NEAR(both[0], 5, within) << "nearest first";
  EXPECT_NEAR(both[1], 15, within);
}

// A line's parameter is the distance from its start, so (1, 3, 0) on the line from (1, 1, 0) is at
// 2. A circle's parameter is the angle in its frame, and a point below the X axis is at 1.5 pi.
TEST(autoGeometryTest, EdgesAnswerPointsAndParameters) {
  edgeS line;
  line.start = {1, 1, 0};
  line.end = {1, 4, 0};
  edgeS circle;
  circle.kind = edgeS::circle;
  circle.frame = frameS::ofPlane({0, 0, 1}, {0, 0, 10});
  circle.radius = 5;
  circle.high = 2 * pi;
  struct caseS {
    const char* label;
    const edgeS& edge;
    vec3T point;
    double parameter;
  };
  for (const caseS& c :
       {caseS{"the line's start", line, {1, 1, 0}, 0}, caseS{"along the line", line, {1, 3, 0}, 2},
        caseS{"the circle at angle 0", circle, {5, 0, 10}, 0}, caseS{"half round", circle, {-5, 0, 10}, pi},
        caseS{"below the X axis", circle, {0, -5, 10}, 1.5 * pi}}) {
    EXPECT_NEAR(c.edge.parameter(c.point), c.parameter, within) << c.label;
    expectNear(c.edge.point(c.parameter), c.point, c.label);
  }
}

}  // namespace

TEST(autoGeometryTest, ConesAnswerPointsParametersNormalsAndRayHits) {
  // Half angles of 45 and 30 degrees, apex at the origin, axis Z, bounded from height 1 to 3.
  faceS wide;
  // A cone's parameters are the angle and the height along the axis from the apex. The radius at a
  // height is the height times the tangent of the half angle, so at 45 degrees they are equal.
  wide.surface.kind = surfaceS::cone;
  wide.surface.angle = pi / 4;
  wide.low = {0, 1};
  wide.high = {2 * pi, 3};
  faceS narrow = wide;
  narrow.surface.angle = pi / 6;
  // r3 is the height at which the 30 degree cone has radius 1, and h is the sine and cosine of 45
  // degrees.
  const double r3 = std::sqrt(3.0), h = std::sqrt(0.5);
  struct caseS {
    const char* label;
    const faceS& face;
    vec2T parameters;
    vec3T point, normal;
  };
  // At 30 degrees and height sqrt 3 the radius is sqrt 3 * tan 30 = 1. The outward normal leans
  // back towards the apex: cos 30 away from the axis and -sin 30 along it, that is (0, r3 / 2,
  // -0.5) at a quarter turn.
  for (const caseS& c : {
           caseS{"45 degrees at angle 0", wide, {0, 2}, {2, 0, 2}, {h, 0, -h}},
           caseS{"45 degrees at a half turn", wide, {pi, 3}, {-3, 0, 3}, {-h, 0, -h}},
           caseS{"30 degrees at a quarter turn", narrow, {pi / 2, r3}, {0, 1, r3}, {0, r3 / 2, -0.5}},
       }) {
    expectNear(c.face.point(c.parameters), c.point, c.label);
    expectNear(c.face.normal(c.parameters), c.normal, c.label);
    const vec2T p = c.face.parameters(c.point);
    EXPECT_NEAR(p[0], c.parameters[0], within) << c.label;
    EXPECT_NEAR(p[1], c.parameters[1], within) << c.label;
  }
  // A point off the cone takes the parameters of its foot on the cone's line: (3, 0, 1) lies
  // sqrt 2 from (2, 0, 2) along the normal there.
  const vec2T foot = wide.parameters({3, 0, 1});
  EXPECT_NEAR(foot[0], 0, within);
  EXPECT_NEAR(foot[1], 2, within);
  // (0.5, 0, 0.5) is on the cone itself, so it is the height of 0.5, under the lower bound of 1,
  // that rules it out.
  EXPECT_FALSE(wide.holds(wide.parameters({0.5, 0, 0.5}), 1e-9)) << "below its height";
  faceS inner = wide;
  inner.outward = false;
  expectNear(inner.normal({0, 2}), {-h, 0, h}, "a cone face pointing into the solid");

  struct rayS {
    const char* label;
    vec3T origin, direction;
    std::vector<double> along;
  };
  // At height 2 the radius is 2, so the ray from x = -10 meets the cone after 8 and 12. The axis
  // touches it at the apex, whose height 0 is out of range. The ray parallel to a line of the cone
  // has one crossing: from (-3, 0, 0), 3 - s = s at s = 1.5, a distance of 1.5 sqrt 2.
  for (const rayS& c : {
           rayS{"across at height 2", {-10, 0, 2}, {1, 0, 0}, {8, 12}},
           rayS{"along the axis through the apex only", {0, 0, -5}, {0, 0, 1}, {}},
           rayS{"parallel to a line of the cone", {-3, 0, 0}, {h, 0, h}, {1.5 * std::sqrt(2.0)}},
           rayS{"above its height", {-10, 0, 4}, {1, 0, 0}, {}},
       }) {
    const std::vector<double> along = wide.hits(c.origin, c.direction, 1e-9);
    ASSERT_EQ(along.size(), c.along.size()) << c.label;
    for (size_t k = 0; k < along.size(); ++k) EXPECT_NEAR(along[k], c.along[k], 1e-9) << c.label;
  }
}
