// Geometry of the base shapes: tessellations, arc measures, ellipse axes, extents, transforms and
// scaling, and the conversion of point runs into lines, arcs and circles.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "QuilMetaApi/math/metaAngle.h"
#include "QuilMetaApi/mbase/mBaseArc2d.h"
#include "QuilMetaApi/mbase/mBaseCircle2d.h"
#include "QuilMetaApi/mbase/mBaseEllipse2d.h"
#include "QuilMetaApi/mbase/mBaseIntCrv2d.h"
#include "QuilMetaApi/mbase/mBaseLine2d.h"
#include "QuilMetaApi/mbase/mBaseShapes2d.h"
#include "metaTestSupport.h"

namespace {

using vec2 = vectorC2d<double>;
// The default tolerance for comparing points and angles here; tests with larger rounding pass
// their own.
constexpr double kEps = 1e-9;

const metaFixtureC& fixture() {
  static const metaFixtureC f("geometry.psx");
  return f;
}

::testing::AssertionResult near(const vec2& a, const vec2& b, double eps = kEps) {
  if (a.isEqual(b, eps)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

// The point of the unit circle at an angle in degrees, counter-clockwise from (1, 0). Multiplied
// and shifted it serves as any circle of the tests below.
vec2 polar(double degrees) { return {std::cos(metaDegToRad(degrees)), std::sin(metaDegToRad(degrees))}; }

std::vector<std::string> childKeys(metaTreePtrT node) {
  std::vector<std::string> keys;
  for (metaTreePtrT c = metaops::firstChild(node); c; c = metaops::nextSibling(c)) keys.push_back(keyOf(c));
  return keys;
}

// The conversion of the case's curve into a fresh "T".
struct convertedS {
  metaObjectC target;
  int32_t made;
};
// The curve is a copy that is released on return, while the target owns what was made from it, so
// the comparison afterwards sees shapes that stand on their own.
convertedS convert(const std::string& name, double tolerance) {
  const metaObjectC curve = fixture().input(name);
  convertedS out{metaObjectC::create("T", true), 0};
  out.made = mBaseIntCrv2dC(curve.getThis(), false).convertToShapes(tolerance, out.target);
  return out;
}

// The classification as written out step by step, removing points by shifting: the reference the
// linear classification must agree with.
void referenceClassify(shapePointsT& p, pageMemC<int32_t>& codes, double tolerance) {
  auto unit = [](const vec2& v) { return v / v.length(); };
  codes.removeAll();
  uint32_t i = 0;
  for (;;) {
    // A circle needs four points to be recognised, so the last three or fewer are plain points.
    if (i + 4 > p.count()) {
      for (uint32_t k = i; k < p.count(); ++k) EXPECT_TRUE(codes.add(0));
      return;
    }
    if (!pointsOnOneCircle(p[i], p[i + 1], p[i + 2], p[i + 3], tolerance)) {
      // Drops a point in the middle of a straight run: the point before it must be plain too, and
      // the directions into and out of it nearly the same. The limit of the cosine is 0.99 for a
      // tolerance of 1, about 8 degrees, and 0.9999 for 0.01, about 0.8 degrees.
      if (!codes.isEmpty() && codes[codes.count() - 1] == 0 &&
          unit(p[i] - p[i - 1]).dot(unit(p[i + 1] - p[i])) > 1 - tolerance / 100) {
        p.remove(i);
      } else {
        EXPECT_TRUE(codes.add(0));
        ++i;
      }
      // After a removal i stays where it is, because the next point has moved into its place.
      continue;
    }
    // An arc is kept as three points: its first, its second and the latest one reached. Taking out
    // p[i + 2] moves the fourth point into the place of the end, and the loop below repeats this
    // for each further point on the circle.
    p.remove(i + 2);
    bool closed = false;
    while (i + 3 < p.count()) {
      // Coming back to the start closes the circle. For the points at 0, 90, 180, 270 and 0
      // degrees the removal above leaves 0, 90, 270, 0; the fourth equals the first and goes, and
      // three points remain with the codes 2, 2.
      if (p[i + 3].isEqual(p[i], 1e-8)) {
        p.remove(p.count() - 1);
        closed = true;
        break;
      }
      if (!pointsOnOneCircle(p[i], p[i + 1], p[i + 2], p[i + 3], tolerance)) break;
      p.remove(i + 2);
    }
    EXPECT_TRUE(codes.add(closed ? 2 : 1));
    EXPECT_TRUE(codes.add(closed ? 2 : 1));
    // A closed circle ends the classification; nothing after it receives a code.
    if (closed) return;
    // Moves on by two and not three, because the end of the arc is also the start of what follows.
    i += 2;
  }
}

}  // namespace

TEST(mBaseCircle2dC, TessellatesFromAngleZeroAndRepeatsTheFirstPoint) {
  const metaObjectC element = fixture().input("UNIT_CIRCLE");
  const mBaseCircle2dC circle(element.getThis(), false);
  shapePointsT points;
  // Steps of 100 degrees give 0, 100 and 200. The point at 300 is left out, since it would lie
  // less than one step before the end, so the closing stretch may be longer than a step, here 160
  // degrees.
  ASSERT_EQ(circle.getPoints(points, metaDegToRad(100)), 4);
  EXPECT_TRUE(near(points[0], polar(0)));
  EXPECT_TRUE(near(points[1], polar(100)));
  EXPECT_TRUE(near(points[2], polar(200)));
  EXPECT_TRUE(near(points[3], polar(0)));
  // The default step is 5 degrees: 0, 5, ..., 350 (355 too, as the summed steps fall just short
  // of it) and the closing point.
  const int32_t n = circle.getPoints(points, 0);
  EXPECT_GE(n, 72);
  // The count depends on how the summed steps round, so either value is accepted.
  EXPECT_LE(n, 73);
  EXPECT_TRUE(near(points[1], polar(5)));
  EXPECT_TRUE(near(points[n - 1], polar(0)));
  EXPECT_DOUBLE_EQ(circle.getLength(), 2 * metaPi);
  vec2 lo;
  vec2 hi;
  EXPECT_EQ(circle.getExtent(lo, hi), 1);
  EXPECT_TRUE(near(lo, {-1, -1}));
  EXPECT_TRUE(near(hi, {1, 1}));
  // A negative step takes the default instead of never ending.
  EXPECT_EQ(circle.getPoints(points, -1), n);
}

TEST(mBaseArc2dC, MeasuresTheHalfArcAndItsReverse) {
  const struct {
    const char* name;
    int32_t clockwise;
    vec2 first;
  } cases[] = {{"HALF_ARC", 0, {1, 0}}, {"HALF_ARC_REVERSED", 1, {-1, 0}}};
  for (const auto& c : cases) {
    const metaObjectC element = fixture().input(c.name);
    const mBaseArc2dC arc(element.getThis(), false);
    EXPECT_TRUE(near(arc.getMiddlePoint(), {0, 0})) << c.name;
    EXPECT_DOUBLE_EQ(arc.getRad(), 1) << c.name;
    // Starts at -1, which no case expects, so an output that is never written would be noticed.
    double a0 = -1;
    double a2 = -1;
    arc.getAdjAngles(a0, a2);
    // These two angles follow the direction of drawing, first point then last, and so swap for the
    // reversed arc.
    EXPECT_NEAR(a0, c.clockwise ? 180 : 0, kEps) << c.name;
    EXPECT_NEAR(a2, c.clockwise ? 0 : 180, kEps) << c.name;
    EXPECT_EQ(arc.isClockwise(), c.clockwise) << c.name;
    EXPECT_NEAR(arc.getSegmentAngle(), 180, kEps) << c.name;
    EXPECT_NEAR(arc.getLength(), metaPi, kEps) << c.name;
    double s = -1;
    double e = -1;
    arc.getOrderedAngles(s, e);
    // The ordered angles run counter-clockwise whichever way the arc is drawn, so both cases give
    // 0 to 180.
    EXPECT_NEAR(s, 0, kEps) << c.name;
    EXPECT_NEAR(e, 180, kEps) << c.name;
    shapePointsT points;
    // 180 degrees in steps of 5 are 36 steps and 37 points. Index 18 is the middle at 90 degrees,
    // the same for both directions, and the last point lies opposite the first.
    EXPECT_EQ(arc.getPoints(points, 0), 37) << c.name;
    EXPECT_TRUE(near(points[0], c.first)) << c.name;
    EXPECT_TRUE(near(points[36], c.first * -1)) << c.name;
    EXPECT_TRUE(near(points[18], {0, 1})) << c.name;
    vec2 lo;
    vec2 hi;
    EXPECT_EQ(arc.getExtent(lo, hi), 1);
    EXPECT_TRUE(near(lo, {-1, 0}, 1e-12)) << c.name;
    EXPECT_TRUE(near(hi, {1, 1}, 1e-12)) << c.name;
  }
}

TEST(mBaseArc2dC, CollinearPointsGiveTheOriginAsCentre) {
  const metaObjectC element = fixture().input("COLLINEAR_ARC");
  const mBaseArc2dC arc(element.getThis(), false);
  // No circle passes through three points of one line. The origin takes the place of the centre,
  // and the radius stays finite.
  EXPECT_EQ(arc.getMiddlePoint(), vec2(0, 0));
  EXPECT_DOUBLE_EQ(arc.getRad(), 5);
}

TEST(mBaseArc2dC, AnArcNoLongerThanOneStepGivesItsEndAlone) {
  const metaObjectC element = metaObjectC::create("ARC", true);
  const mBaseArc2dC arc(element.getThis(), false);
  arc.getPoint0Obj().set(polar(0));
  arc.getPoint1Obj().set(polar(1));
  arc.getPoint2Obj().set(polar(2));
  shapePointsT points;
  // The arc spans 2 degrees and the default step is 5, so one point comes back. Code that takes
  // points in pairs cannot count on two.
  ASSERT_EQ(arc.getPoints(points, 0), 1);
  EXPECT_TRUE(near(points[0], polar(2)));
}

TEST(mBaseEllipse2dC, AxesOfTheRotatedEllipse) {
  const metaObjectC element = fixture().input("ROTATED_ELLIPSE");
  const mBaseEllipse2dC ellipse(element.getThis(), false);
  vec2 major;
  vec2 minor;
  ellipse.getAxes(major, minor);
  // The major axis points to 90 degrees with length 2; the minor one lies a quarter turn further
  // counter-clockwise, at 180 degrees with length 1.
  EXPECT_TRUE(near(major, {0, 2}));
  EXPECT_TRUE(near(minor, {-1, 0}));
  EXPECT_DOUBLE_EQ(ellipse.getRadRatio(), 2);
  shapePointsT points;
  // Parameters 0, 90 and 180 and then the closing point. As with the circle, the step that would
  // end just before the close, at 270, is left out.
  EXPECT_EQ(ellipse.getPoints(points, metaDegToRad(90)), 4);
  EXPECT_TRUE(near(points[0], {0, 2}));
  EXPECT_TRUE(near(points[1], {-1, 0}));
  EXPECT_TRUE(near(points[3], {0, 2}));
  // A quarter turn about the origin turns the major axis to 180 degrees.
  matrixC3x3<double> turn;
  // Points are multiplied as rows, so this sends (1, 0) to (0, 1). The other elements are taken to
  // be zero from the constructor; the translation sits in elements 6 and 7.
  turn[1] = 1;
  turn[3] = -1;
  turn[8] = 1;
  EXPECT_EQ(ellipse.transf(turn), 1);
  EXPECT_NEAR(ellipse.getMajorAxisAngle(metaObjectVirtualDataBaseC::ATTRVALUEREF), 180, kEps);
  EXPECT_EQ(ellipse.getMajorRad(metaObjectVirtualDataBaseC::ATTRVALUEREF), 2);
}

TEST(mBaseEllipseArc2dC, TheArcAcrossZero) {
  const metaObjectC element = fixture().input("ARC_ACROSS_ZERO");
  const mBaseEllipseArc2dC arc(element.getThis(), false);
  // From 350 up to 10 the arc passes zero: 10 - 350 = -340, and a full turn more gives 20.
  EXPECT_DOUBLE_EQ(arc.getSegmentAngle(), 20);
  vec2 start;
  vec2 end;
  arc.getStartEndPoints(start, end);
  EXPECT_TRUE(near(start, {2 * std::cos(metaDegToRad(350)), std::sin(metaDegToRad(350))}));
  EXPECT_TRUE(near(end, {2 * std::cos(metaDegToRad(10)), std::sin(metaDegToRad(10))}));
  shapePointsT points;
  const int32_t n = arc.getPoints(points, 0);
  // The points lie at 350, 355, 0, perhaps 5, and 10 degrees; whether 5 is there depends on
  // rounding.
  ASSERT_GE(n, 4);
  ASSERT_LE(n, 5);
  EXPECT_TRUE(near(points[0], start));
  EXPECT_TRUE(near(points[n - 1], end));
  // Across 0: the points run upwards through (2, 0).
  for (int32_t k = 1; k < n; ++k) EXPECT_GT(points[k].y, points[k - 1].y);
  // Moving it keeps its parameter angles.
  matrixC3x3<double> move = matrixC3x3<double>::identity();
  move[6] = 5;
  move[7] = -5;
  EXPECT_EQ(arc.transf(move), 1);
  EXPECT_NEAR(arc.getStartAngle(metaObjectVirtualDataBaseC::ATTRVALUEREF), 350, 1e-6);
  EXPECT_NEAR(arc.getEndAngle(metaObjectVirtualDataBaseC::ATTRVALUEREF), 10, 1e-6);
  // The centre lay at the origin and takes up the whole shift.
  EXPECT_TRUE(near(arc.getMiddlePoint(), {5, -5}));
}

TEST(mBaseEllipseArc2dC, AnglesManyTurnsApartGiveTheArcWithinOneTurn) {
  // Angles as a file may hold them; the arc runs from ANGLE1 counter-clockwise to ANGLE2 within
  // one turn, both in the opening angle and in the points of a drawing.
  const struct {
    double start;
    double end;
    // Differs from the drawn angle when the end lies more than a turn above the start: the
    // difference is then kept whole, 730 - 10 = 720. When the end lies below the start, whole
    // turns are added, which brings 0 to -1e14 to 80.
    double segment;  // getSegmentAngle
    double drawn;    // the opening angle the points cover
  } cases[] = {
      {0, -1e14, 80, 80},          // 1e14 = 277777777777 turns + 280 degrees
      {1e14, 0, 80, 80},           // starts at 280 degrees
      {0, 1e8, 1e8, 280},          // 277777 turns + 280 degrees
      {-1e8, 1e8, 2e8, 200},       // from 80 to 280 degrees
      {10, 730, 720, 360},         // two whole turns: one turn is drawn
      {-725.5, -710, 15.5, 15.5},  // within one turn of each other: as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
    const metaObjectC element = copyTree(fixture().input("ARC_ACROSS_ZERO").getThis());
    const mBaseEllipseArc2dC arc(element.getThis(), false);
    arc.setStartAngle(c.start);
    arc.setEndAngle(c.end);
    EXPECT_NEAR(arc.getSegmentAngle(), c.segment, 1e-6);
    shapePointsT points;
    const int32_t n = arc.getPoints(points, 0);
    // Steps of 5 degrees (of the parameter of the ellipse with radii 2 and 1 about the origin),
    // the last one up to two, that add up to the drawn angle.
    double drawn = 0;
    for (int32_t k = 1; k < n; ++k) {
      // The points are (2 cos t, sin t). Halving x gives back (cos t, sin t), so atan2 yields the
      // parameter t; without it the steps would not measure 5 degrees.
      double step = metaRadToDeg(std::atan2(points[k].y, points[k].x / 2) -
                                 std::atan2(points[k - 1].y, points[k - 1].x / 2));
      // atan2 jumps from 180 to -180 degrees on the negative x axis; a step across that line comes
      // out negative and needs a full turn added.
      if (step < 0) step += 360;
      EXPECT_LE(step, (k + 1 == n ? 10 : 5) + 1e-6) << k;
      // Adding up the steps gives more than the end points could: a full turn, which starts and
      // ends at the same place, counts as 360 and not as 0.
      drawn += step;
    }
    EXPECT_NEAR(drawn, c.drawn, 1e-6);
    vec2 start;
    vec2 end;
    arc.getStartEndPoints(start, end);
    ASSERT_GE(n, 2);
    EXPECT_TRUE(near(points[0], start, 1e-6));
    EXPECT_TRUE(near(points[n - 1], end, 1e-6));
  }
}

TEST(mBaseShape2dC, TessellationsTakeNoMoreStepsThanADrawingNeeds) {
  // A step far finer than any drawing needs is widened to 1/65536 of the span.
  const metaObjectC ellipseArc = fixture().input("ARC_ACROSS_ZERO");
  const metaObjectC circle = parseTree("CIRCLE( POINT(0.0 0.0) RAD(1.0) )");
  for (metaTreePtrT shape : {ellipseArc.getThis(), circle.getThis()}) {
    SCOPED_TRACE(keyOf(shape));
    shapePointsT points;
    // A step of 1e-7 radians would take about 63 million points for the circle and 3.5 million for
    // the arc of 20 degrees. The lower bound below makes sure that the limit does not coarsen the
    // drawing further than stated.
    const int32_t n = mBaseShape2dC(shape, false).getPoints(points, 1e-7);
    EXPECT_GT(n, 60000);
    EXPECT_LE(n, 65537);
  }
}

TEST(mBaseShape2dC, SetEndPointsAndReverseOfLinesAndArcs) {
  const struct {
    const char* name;
    bool reverse;
  } cases[] = {{"LINE_SET_ENDS", false},
               {"LINE_REVERSE", true},
               {"LINE_INCOMPLETE", false},
               {"ARC_SET_ENDS", false},
               {"ARC_REVERSE", true}};
  for (const auto& c : cases) {
    const metaObjectC element = fixture().input(c.name);
    const mBaseShape2dC shape(element.getThis(), false);
    // Both operations report 1, also for the incomplete line, where the expected tree shows what
    // the ends have become.
    EXPECT_EQ(c.reverse ? shape.reverse() : shape.setEndPoints({5, 6}, {7, 8}), 1) << c.name;
    EXPECT_TRUE(sameTree(element.getThis(), fixture().expected(c.name))) << c.name;
  }
}

TEST(mBaseEllipseArc2dC, ATurnOfTheArcKeepsItsParameterAngles) {
  const metaObjectC element = fixture().input("ARC_ACROSS_ZERO");
  const mBaseEllipseArc2dC arc(element.getThis(), false);
  matrixC3x3<double> turn;
  turn[1] = 1;
  turn[3] = -1;
  turn[8] = 1;
  vec2 start;
  vec2 end;
  arc.getStartEndPoints(start, end);
  EXPECT_EQ(arc.transf(turn), 1);
  // The turn goes into the direction of the major axis alone. The start and end angles are
  // measured from that axis, so adding the quarter turn to them as well would turn the arc twice.
  EXPECT_NEAR(arc.getMajorAxisAngle(metaObjectVirtualDataBaseC::ATTRVALUEREF), 90, 1e-9);
  EXPECT_NEAR(arc.getStartAngle(metaObjectVirtualDataBaseC::ATTRVALUEREF), 350, 1e-6);
  EXPECT_NEAR(arc.getEndAngle(metaObjectVirtualDataBaseC::ATTRVALUEREF), 10, 1e-6);
  vec2 turnedStart;
  vec2 turnedEnd;
  arc.getStartEndPoints(turnedStart, turnedEnd);
  // Angles that stay equal do not prove that the arc moved correctly, so its ends are compared
  // with the turned ends from before.
  EXPECT_TRUE(near(turnedStart, turn.transformPoint(start), 1e-7));
  EXPECT_TRUE(near(turnedEnd, turn.transformPoint(end), 1e-7));
}

TEST(pointListExtent, FoldsFromTheStartValues) {
  shapePointsT points;
  vec2 lo(7, 7);
  vec2 hi(7, 7);
  // An empty list gives 0 and leaves the outputs as they were.
  EXPECT_EQ(pointListExtent(points, lo, hi), 0);
  EXPECT_EQ(lo, vec2(7, 7));
  EXPECT_TRUE((points.add({5, 5})));
  EXPECT_EQ(pointListExtent(points, lo, hi), 1);
  EXPECT_EQ(lo, vec2(5, 5));
  EXPECT_EQ(hi, vec2(5, 5));
  points.removeAll();
  // The minimum starts at 1e10, so with all x values above that it stays there: lo.x is 1e10 and
  // not 2e10. The maximum is not affected.
  EXPECT_TRUE((points.add({2e10, 0})));
  EXPECT_TRUE((points.add({3e10, 1})));
  EXPECT_EQ(pointListExtent(points, lo, hi), 1);
  EXPECT_EQ(lo.x, 1e10);
  EXPECT_EQ(hi.x, 3e10);
}

TEST(mBaseShapes2dC, BoundingBoxOfRegisteredShapesOnly) {
  const metaObjectC unknown = fixture().input("ONLY_UNKNOWN");
  vec2 lo;
  vec2 hi;
  EXPECT_EQ(mBaseShapes2dC(unknown.getThis(), false).getBoundingBox(lo, hi), 0);
  // Unlike pointListExtent on an empty list, the box writes its start values even when it finds
  // nothing. They are inside out, low above high, so the result has to be checked before the box
  // is used.
  EXPECT_EQ(lo, vec2(1e10, 1e10));
  EXPECT_EQ(hi, vec2(-1e10, -1e10));
  const metaObjectC mixed = fixture().input("MIXED");
  EXPECT_EQ(mBaseShapes2dC(mixed.getThis(), false).getBoundingBox(lo, hi), 1);
  EXPECT_EQ(lo, vec2(-5, 0));
  EXPECT_EQ(hi, vec2(12, 12));
}

TEST(mBaseShapes2dC, TransformsAndScalesEveryShape) {
  const metaObjectC moved = fixture().input("TRANSF_SHAPES");
  matrixC3x3<double> move = matrixC3x3<double>::identity();
  // Elements 6 and 7 carry the translation, here (10, 20).
  move[6] = 10;
  move[7] = 20;
  mBaseShapes2dC(moved.getThis(), false).transfItems(move);
  EXPECT_TRUE(sameTree(moved.getThis(), fixture().expected("TRANSF_SHAPES")));
  const metaObjectC scaled = fixture().input("SCALE_SHAPES");
  mBaseShapes2dC(scaled.getThis(), false).scaleItems(2);
  EXPECT_TRUE(sameTree(scaled.getThis(), fixture().expected("SCALE_SHAPES")));
  const metaObjectC zero = fixture().input("SCALE_ZERO");
  mBaseShapes2dC(zero.getThis(), false).scaleItems(0);
  // A factor of zero is ignored rather than collapsing the shapes to a point, so the tree still
  // equals the input of the case.
  EXPECT_TRUE(sameTree(zero.getThis(), fixture().part("SCALE_ZERO", "IN")));
  // The same under the name the 3D classes use.
  const metaObjectC scaledAgain = fixture().input("SCALE_SHAPES");
  mBaseShapes2dC(scaledAgain.getThis(), false).forEachWithValue(2);
  EXPECT_TRUE(sameTree(scaledAgain.getThis(), fixture().expected("SCALE_SHAPES")));
}

TEST(mBaseShapes2dC, ShapesTranslateMovesLinesArcsAndEllipses) {
  for (const char* name : {"TRANSLATE_LINE", "TRANSLATE_ARC", "TRANSLATE_ELLIPSE"}) {
    SCOPED_TRACE(name);
    const metaObjectC moved = fixture().input(name);
    shapesTranslate(mBaseShapes2dC(moved.getThis(), false), vec2(10, -20));
    EXPECT_TRUE(sameTreeWithin(moved.getThis(), fixture().expected(name), 1e-12));
  }
}

TEST(mBaseIntCrv2dC, ConvertsPointRunsIntoLinesAndArcsInCurveOrder) {
  const struct {
    const char* name;
    // The six points in a line become three lines and not one. The first point is kept, the next
    // two are dropped as lying on the straight run, and once fewer than four remain all of them
    // stay: four points, three lines.
    int32_t made;
  } cases[] = {{"THREE_POINTS", 2},  {"TWO_POINTS", 1},     {"ONE_POINT", 0},
               {"SIX_COLLINEAR", 3}, {"FOUR_ON_CIRCLE", 1}, {"LINE_ARC_LINE", 3}};
  for (const auto& c : cases) {
    const convertedS out = convert(c.name, 1);
    EXPECT_EQ(out.made, c.made) << c.name;
    EXPECT_TRUE(sameTree(out.target.getThis(), fixture().expected(c.name))) << c.name;
  }
  // A handle without a curve makes nothing and reports 0.
  EXPECT_EQ(mBaseIntCrv2dC().convertToShapes(1, metaObjectC::create("T", true)), 0);
}

TEST(classifyCurvePoints, CodesOfShortRunsAndCircles) {
  const struct {
    std::vector<vec2> points;
    std::vector<int32_t> codes;
    // The kept points are not as many as the codes once a circle closes: 2, 2 stands for three
    // points. Four points that return to their start give an arc instead, with codes 1, 1, 0,
    // because taking out the third leaves just three and the closing test needs a fourth.
    // Recognising a circle therefore takes at least five points.
    uint32_t kept;
  } cases[] = {
      {{{0, 0}, {1, 0}, {1, 1}}, {0, 0, 0}, 3},
      {{{0, 0}}, {0}, 1},
      {{}, {}, 0},
      {{polar(0), polar(90), polar(180), polar(0)}, {1, 1, 0}, 3},
      {{polar(0), polar(72), polar(144), polar(216), polar(288), polar(0)}, {2, 2}, 3},
      {{polar(0), polar(90), polar(180), polar(270), polar(0)}, {2, 2}, 3},
  };
  for (const auto& c : cases) {
    shapePointsT points;
    for (const vec2& p : c.points) EXPECT_TRUE(points.add(p));
    pageMemC<int32_t> codes;
    // An old code that has to be gone afterwards; if the list were appended to, the counts would
    // be off by one.
    EXPECT_TRUE(codes.add(7));
    classifyCurvePoints(points, codes, 0.01);
    ASSERT_EQ(codes.count(), c.codes.size()) << c.points.size() << " points";
    for (uint32_t k = 0; k < codes.count(); ++k) EXPECT_EQ(codes[k], c.codes[k]) << k;
    EXPECT_EQ(points.count(), c.kept);
  }
}

TEST(mBaseIntCrv2dC, FiveOrMorePointsClosingOnACircleGiveOneCircle) {
  const metaObjectC curve = metaObjectC::create("ICRV2D", true);
  const mBaseIntCrv2dC crv(curve.getThis(), false);
  // The seventh point, at 360 degrees, repeats the first and makes the curve close; rounding in
  // sine and cosine stays far below the closing tolerance.
  for (double a : {0.0, 60.0, 120.0, 180.0, 240.0, 300.0, 360.0})
    crv.getCrvPoints().addPoint(polar(a) * 2 + vec2(3, 4));
  EXPECT_TRUE(crv.isClosed());
  const metaObjectC target = metaObjectC::create("T", true);
  ASSERT_EQ(crv.convertToShapes(0.01, target), 1);
  const mBaseCircle2dC circle(target.getAttrAt(0), false);
  EXPECT_EQ(keyOf(circle.getThis()), "CIRCLE");
  EXPECT_TRUE(near(circle.getMiddlePoint(), {3, 4}));
  EXPECT_NEAR(circle.getRad(metaObjectVirtualDataBaseC::ATTRVALUEREF), 2, kEps);
}

TEST(classifyCurvePoints, AgreesWithTheStepByStepClassificationOnLongRuns) {
  // The fixed seed makes a failing run come back under the same number.
  std::mt19937 random(28);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int run = 0; run < 40; ++run) {
    // Straight stretches, arcs and the odd closing circle, with a little noise.
    shapePointsT points;
    vec2 at(0, 0);
    double heading = 0;
    while (points.count() < 400) {
      const double kind = unit(random);
      // Between 2 and 13 points per stretch, so that some are too short for the four-point test
      // and others well long enough.
      const int steps = 2 + static_cast<int>(unit(random) * 12);
      if (kind < 0.45) {
        for (int k = 0; k < steps; ++k) {
          EXPECT_TRUE(points.add(at));
          at += polar(heading) * (0.5 + unit(random));
        }
      } else if (kind < 0.9) {
        // A turn of 5 to 25 degrees to either side at each unit step puts the points on a circle.
        const double turn = (unit(random) < 0.5 ? -1 : 1) * (5 + 20 * unit(random));
        for (int k = 0; k < steps; ++k) {
          EXPECT_TRUE(points.add(at));
          heading += turn;
          at += polar(heading);
        }
      } else {
        // The centre lies 3 to the left of the heading, so the angle heading - 90 leads back to
        // the current position. Thirteen points 30 degrees apart run once around and repeat the
        // first. The position itself does not move on, and the next stretch starts from there.
        const vec2 centre = at + polar(heading + 90) * 3;
        for (int k = 0; k <= 12; ++k) EXPECT_TRUE(points.add(centre + polar(heading - 90 + 30 * k) * 3));
      }
      heading += 60 * (unit(random) - 0.5);
    }
    // Alternates between a strict and a loose tolerance, which shifts both the circle test and the
    // limit for dropping points of a straight run.
    const double tolerance = run % 2 ? 0.01 : 1.0;
    // Each classification removes points from its list, so both get a copy of the same run.
    shapePointsT fast = points;
    shapePointsT slow = points;
    pageMemC<int32_t> fastCodes;
    pageMemC<int32_t> slowCodes;
    classifyCurvePoints(fast, fastCodes, tolerance);
    referenceClassify(slow, slowCodes, tolerance);
    ASSERT_EQ(fastCodes.count(), slowCodes.count()) << "run " << run;
    for (uint32_t k = 0; k < fastCodes.count(); ++k) ASSERT_EQ(fastCodes[k], slowCodes[k]) << "run " << run;
    ASSERT_EQ(fast.count(), slow.count()) << "run " << run;
    // Exact equality is right here: the classification removes points and does not recompute those
    // it keeps.
    for (uint32_t k = 0; k < fast.count(); ++k)
      ASSERT_EQ(fast[k], slow[k]) << "run " << run << " point " << k;
  }
}

TEST(mBaseShapes2dC, SelectsAnyExactlyWhenCollectFromNamedWouldConvertAShape) {
  // The list holds LINE, ARC, LINE, CIRCLE, LINE.
  const struct {
    // 0 selects the shapes whose key is named, 1 those whose key is not named, and any other value
    // none. With no names, 0 therefore selects nothing and 1 everything. Keys compare with their
    // case, so the lower-case names exclude no shape.
    int32_t mode;
    std::vector<const char*> names;
    bool selects;
  } cases[] = {
      {0, {"ARC"}, true},
      {0, {"ELLIPSE", "TEXT"}, false},
      {0, {}, false},
      {1, {"LINE", "ARC", "CIRCLE"}, false},
      {1, {"LINE", "ARC"}, true},
      {1, {}, true},
      {1, {"line", "arc", "circle"}, true},
      {2, {"ARC"}, false},
      {-1, {}, false},
  };
  const metaObjectC list = fixture().input("COLLECT");
  const mBaseShapes2dC shapes(list.getThis(), false);
  for (const auto& c : cases) {
    pageMemC<mzComStringC> names;
    for (const char* name : c.names) EXPECT_TRUE(names.add(mzComStringC(name)));
    EXPECT_EQ(shapes.selectsAny(c.mode, names), c.selects) << c.mode << " " << c.names.size();
  }
  EXPECT_FALSE(mBaseShapes2dC().selectsAny(1, {}));
}

TEST(mBaseShapes2dC, CollectFromNamedConvertsTheSelectedShapesAndCopiesTheOthers) {
  const struct {
    int32_t mode;
    // The number of shapes made by conversion; copies do not count. Mode 0 converts the arc and
    // the circle, mode 1 the three lines, and mode 2 nothing.
    int32_t total;
    std::vector<std::string> keys;
  } cases[] = {
      {0, 2, {"KEEP", "LINE", "ARC", "LINE", "CIRCLE", "LINE"}},
      {1, 3, {"KEEP", "LINE", "ARC", "LINE", "CIRCLE", "LINE"}},
      {2, 0, {"KEEP", "LINE", "ARC", "LINE", "CIRCLE", "LINE"}},
  };
  pageMemC<mzComStringC> names;
  EXPECT_TRUE(names.add("ARC"));
  EXPECT_TRUE(names.add("CIRCLE"));
  for (const auto& c : cases) {
    const metaObjectC list = fixture().input("COLLECT");
    metaTreePtrT withCopy = nullptr;
    // The target already holds KEEP, and the call appends to it. Each case fills a copy of its
    // own, leaving the fixture's tree as it is.
    ASSERT_EQ(store().copyNode(fixture().part("COLLECT", "WITH"), &withCopy), 0u);
    const metaObjectC target(withCopy, true);
    const mBaseShapes2dC shapes(list.getThis(), false);
    EXPECT_EQ(shapes.collectFromNamed(c.mode, names, 0, 0.01, target), c.total) << c.mode;
    // The keys are equal in all three modes: a converted line, arc or circle comes back as the
    // same kind of shape, at its place in the order of the list.
    EXPECT_EQ(childKeys(target.getThis()), c.keys) << c.mode;
    // Whatever was copied is the shape itself.
    for (int32_t k = 0; k < 5; ++k) {
      const std::string key = keyOf(list.getAttrAt(k));
      const bool converted = (c.mode == 0 && (key == "ARC" || key == "CIRCLE")) ||
                             (c.mode == 1 && key != "ARC" && key != "CIRCLE");
      if (!converted) {
        // The index is one higher in the target because KEEP comes first.
        EXPECT_TRUE(sameTree(target.getAttrAt(k + 1), list.getAttrAt(k))) << c.mode << " " << k;
      }
    }
    if (c.mode == 0) {
      const mBaseArc2dC arc(target.getAttrAt(2), false);
      EXPECT_TRUE(near(arc.getFirstPoint(), {1, 0}));
      EXPECT_TRUE(near(arc.getThirdPoint(), {3, 0}));
      // The arc about (2, 0) is cut into steps of 5 degrees and then recognised again from its
      // points. What is kept are the first point, the second and the last, so the middle point of
      // the new arc lies one step from its start, at 180 - 5 = 175 degrees.
      EXPECT_TRUE(near(arc.getSecondPoint(), vec2(2, 0) + polar(175)));
      // Index 4 is KEEP and then the fourth shape of the list. The tessellated circle ends on its
      // first point, which is how it is recognised as a circle again and not as an arc.
      const mBaseCircle2dC circle(target.getAttrAt(4), false);
      EXPECT_TRUE(near(circle.getMiddlePoint(), {0, 0}));
      EXPECT_NEAR(circle.getRad(metaObjectVirtualDataBaseC::ATTRVALUEREF), 1, kEps);
    }
  }
}
