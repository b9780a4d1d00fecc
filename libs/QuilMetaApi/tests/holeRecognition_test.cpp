// Hole recognition: an assembly against its expected tree, every row of the pattern table (as the
// fixture data/holes/rows.psx writes it down) recognised from a half-section built from its
// kinds, the bodies that are no holes, and a sketch that another feature still uses.
#include "QuilMetaApi/m3dgeom/holeRecognition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "m3dTestSupport.h"
#include "metaTestSupport.h"

namespace {

using vec2 = vectorC2d<double>;
using vec3 = vectorC3d<double>;

constexpr double kPi = 3.141592653589793;

const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "holes.psx");
  return f;
}

// Seventeen significant digits let a double survive the way through text unchanged. A whole number
// would print without a point, so 2 becomes "2.0", while 0.5 and values with an exponent stay as
// printed.
std::string number(double v) {
  std::ostringstream out;
  out.precision(17);
  out << v;
  if (out.str().find_first_of(".e") == std::string::npos) out << ".0";
  return out.str();
}

std::string lineText(const vec2& a, const vec2& b) {
  return "LINE( POINT(" + number(a.x) + " " + number(a.y) + ") POINT(" + number(b.x) + " " + number(b.y) +
         ") ) ";
}

// A part of one sketch "S" (plane frame: sketch x along model y, sketch y along model z, origin
// (5, 6, 7)) with the loop text given and the centre line along sketch x, and the body "H".
std::string partText(const std::string& loops, const std::string& body, const std::string& more = "") {
  // The sixteen numbers of MAT read in fours: sketch x axis, sketch y axis, plane normal, origin.
  // The sketch point (1, 2) therefore lies at (5, 7, 9) in the model. The body follows the sketch,
  // and more adds further items behind the body.
  return "PART( NAME(\"p\") ITEMS( SKETCH( NAME(\"S\") MAT(0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 1.0 0.0 0.0 0.0 "
         "5.0 6.0 "
         "7.0 1.0) CENTER( POINT(-1.0 0.0) POINT(1.0 0.0) ) " +
         loops + " ) " + body + " " + more + " ) )";
}

// The closed loop through the points and back to the first.
std::string loopOf(const std::vector<vec2>& points) {
  std::string text = "LOOP( ";
  // The modulo closes the loop: with four points, the segment for k = 3 runs from point 3 back to
  // point 0. For a half-section that starts and ends on the axis, this closing line lies on the
  // centre line.
  for (size_t k = 0; k < points.size(); ++k) text += lineText(points[k], points[(k + 1) % points.size()]);
  return text + ")";
}

// A cut that turns sketch S through the full 360 degrees. The first PARAM value is the angle,
// which one of the rejected bodies below lowers to 359.9.
const char* const kRevolve = "CUT( NAME(\"H\") TYP(ROTATE) USED(\"S\") PARAM(360.0 0.0 0.0) )";

// The values of the drilling's numeric elements by key.
std::map<std::string, double> numbersOf(metaTreePtrT drilling) {
  // The tests compare this map as a whole or by its size, so an option written without being
  // expected shows up as well as a missing one.
  std::map<std::string, double> values;
  for (metaTreePtrT child = metaops::firstChild(drilling); child; child = metaops::nextSibling(child)) {
    const std::string key = keyOf(child);
    double value = 0;
    const metaTreePtrT first = metaops::firstChild(child);
    // An element counts only when it has a single child that reads as a number. Points and
    // directions with their several coordinates are left out, as is the history with its sketch
    // and cut.
    if (metaops::nextSibling(first) == nullptr && store().getNumber(first, &value) == 0) values[key] = value;
  }
  return values;
}

void expectNear(const vec3& actual, const vec3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}

// A half-section with the row's kinds: from the axis point (0, 0), steps out grow the radius,
// steps in (but the last) halve it, cones narrow by 40 % or widen by a growing amount, every
// axial segment a different length so that no two neighbours are collinear; the last segment
// returns to the axis.
struct sectionS {
  // Holds one entry more than the other lists, since it includes the start point: segment k runs
  // from points[k] to points[k + 1].
  std::vector<vec2> points;
  // Indexed by segment, in step with the letters of the kinds. The fixture rows name segments by
  // these indexes. A length is measured along the axis, so it is 0 for a step in or out.
  std::vector<double> lengths, radii, angles;
};

sectionS sectionOf(const std::string& kinds) {
  sectionS s;
  vec2 p(0, 0);
  s.points.push_back(p);
  for (size_t k = 0; k < kinds.size(); ++k) {
    const bool last = k + 1 == kinds.size();
    const double i = static_cast<double>(k);
    vec2 q = p;
    switch (kinds[k]) {
      case 'O':
        q.y = p.y + 2 + 0.5 * i;
        break;
      case 'I':
        // Only the last segment goes down to the axis. Halving earlier steps keeps the radius
        // above 0, so the profile does not touch the axis before its end.
        q.y = last ? 0 : p.y * 0.5;
        break;
      case 'C':
        q.x = p.x + 2 + i;
        break;
      case 'N':
        q.x = p.x + 2 + i, q.y = last ? 0 : p.y * 0.6;
        break;
      case 'W':
        q.x = p.x + 2 + i, q.y = p.y + 1 + 0.3 * i;
        break;
      default:
        // An unknown letter fails the test but does not stop the loop; it leaves q at p and so
        // adds a segment without length.
        ADD_FAILURE() << kinds;
    }
    s.lengths.push_back(q.x - p.x);
    // The larger end counts, so a step or a cone is measured by its outer radius whichever way it
    // runs.
    s.radii.push_back(std::max(p.y, q.y));
    // The half-section shows one side of the axis, so the slope is doubled to the full opening
    // angle. In "ON" the cone falls from radius 2 to 0 over a length of 3, which gives 2 * 33.69 =
    // 67.38 degrees.
    s.angles.push_back(2 * std::fabs(std::atan2(q.y - p.y, q.x - p.x)) * 180 / kPi);
    s.points.push_back(q);
    p = q;
  }
  return s;
}

// Runs processPart on a part (not negative) and answers its items.
struct runS {
  // The recognition runs in the constructor body, when both members below are already initialised,
  // so a finished object holds the changed part.
  explicit runS(const std::string& text, bool negative = false) : tree(parseTree(text)) {
    holeRecognition().processPart(part, negative);
  }
  // Must stay declared before part: it owns the nodes that part only borrows, so it has to be
  // built first and released last.
  metaObjectC tree;
  m3dPartC part{tree.getThis(), false};
  // The first item is the drilling only when the sketch was taken out of the part; a sketch that
  // is kept stands before it.
  metaTreePtrT first() const { return metaops::firstChild(part.getItems().getThis()); }
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    for (metaTreePtrT n = first(); n; n = metaops::nextSibling(n)) out.push_back(keyOf(n));
    return out;
  }
};

}  // namespace

// The document view borrows the tree, so the recognition changes that same tree in place, and it
// can be compared directly afterwards. Numbers may differ by up to 1e-9.
TEST(holeRecognition, AssemblyBecomesTheExpectedTree) {
  metaObjectC tree = fixture().input("HOLES");
  holeRecognition().processDocument(m3dDocumentC(tree.getThis(), false));
  EXPECT_TRUE(sameTreeWithin(tree.getThis(), fixture().expected("HOLES"), 1e-9));
}

namespace {

// The numbers under the row's child element of that name, in order; empty without one.
std::vector<int32_t> segmentsOf(metaTreePtrT row, const char* name) {
  std::vector<int32_t> out;
  for (metaTreePtrT child = metaops::firstChild(row); child; child = metaops::nextSibling(child)) {
    if (keyOf(child) != name) continue;
    for (metaTreePtrT n = metaops::firstChild(child); n; n = metaops::nextSibling(n)) {
      double value = 0;
      // Children that are not numbers are skipped. Negative numbers are passed on, and the caller
      // treats them as a value without a segment.
      if (store().getNumber(n, &value) == 0) out.push_back(static_cast<int32_t>(value));
    }
  }
  return out;
}

std::string kindsOf(metaTreePtrT row) {
  return metaops::utf8(metaObjStrC(metaObjectC(row, false).findAttr(mzComStringC("KINDS")), false)
                           .get(metaObjectVirtualDataBaseC::ATTRVALUEREF));
}

const metaFixtureC& rowFixture() {
  static const metaFixtureC f("libs/QuilMetaApi/tests/data/holes", "rows.psx");
  return f;
}

}  // namespace

// Compares the order as well as the content. The next test walks the fixture and not the table, so
// this equality is what makes it cover every row of the table.
TEST(holeRecognition, ThePatternTableHoldsTheRowsOfTheFixture) {
  std::vector<std::string> fixtureKinds;
  for (metaTreePtrT row = metaops::firstChild(rowFixture().part("ROWS", "IN")); row;
       row = metaops::nextSibling(row))
    fixtureKinds.push_back(kindsOf(row));
  std::vector<std::string> tableKinds;
  for (const holePatternS& row : holeRecognition::patternTable()) tableKinds.emplace_back(row.kinds);
  EXPECT_EQ(tableKinds, fixtureKinds);
}

// Each row's kinds are turned into a profile, recognised, and compared with values worked out from
// the segment numbers in the row. The ASSERT checks leave the whole test at the first failing row,
// and the trace names its kinds.
TEST(holeRecognition, EveryPatternRowIsRecognisedFromItsOwnKinds) {
  for (metaTreePtrT row = metaops::firstChild(rowFixture().part("ROWS", "IN")); row;
       row = metaops::nextSibling(row)) {
    const std::string kinds = kindsOf(row);
    SCOPED_TRACE(kinds);
    const sectionS s = sectionOf(kinds);
    const runS run(partText(loopOf(s.points), kRevolve));
    // A single DRILLING means that the sketch and the cut have both left the item list; the
    // history check at the end of the loop finds them again.
    ASSERT_EQ(run.keys(), std::vector<std::string>{"DRILLING"});
    const m3dFeatDrillingC drilling(run.first(), false);

    // What the row says, read from the generated segments, keyed by the side it names.
    const bool inverted = segmentsOf(row, "INVERTED") == std::vector<int32_t>{1};
    // A value whose segment is not listed or is negative is expected as 0, not left out, so its
    // key must still be written.
    const auto at = [](const std::vector<double>& v, const std::vector<int32_t>& segments, size_t k) {
      return k >= segments.size() || segments[k] < 0 ? 0.0 : v[static_cast<size_t>(segments[k])];
    };
    std::map<std::string, double> expected;
    double depth = 0;
    // The depth may span several segments, and their axial lengths add up.
    for (const int32_t d : segmentsOf(row, "DEPTH")) depth += s.lengths[static_cast<size_t>(d)];
    expected["DEPTH"] = depth;
    expected["DIAMETER"] = 2 * s.radii[static_cast<size_t>(segmentsOf(row, "RADIUS").at(0))];
    // The key is expected for inverted rows only; for the others the size comparison below fails
    // if it is written.
    if (inverted) expected["INVERTED"] = 1;
    // A bore or sink the row names for the start lies at the end when the hole is inverted.
    const struct {
      const char* option;
      bool atStart;
      const char* depthKey;
      const char* secondKey;
      bool angle;  // the second value is the angle (A), else the diameter of the radius (R)
    } options[] = {
        {"CBORE", true, "COUNTERBOREDEPTH", "COUNTERBOREDIAMETER", false},
        {"ENDCBORE", false, "COUNTERBOREDEPTH", "COUNTERBOREDIAMETER", false},
        {"CSINK", true, "COUNTERSINKDEPTH", "COUNTERSINKANGLE", true},
        {"ENDCSINK", false, "COUNTERSINKDEPTH", "COUNTERSINKANGLE", true},
    };
    for (const auto& o : options) {
      // The numbers stand in the order depth, radius, angle. A bore uses the first two; a sink
      // uses the first and the third.
      const std::vector<int32_t> segments = segmentsOf(row, o.option);
      if (segments.empty()) continue;
      // An option keeps the plain key when exactly one of the two flags is set. CBORE gives
      // COUNTERBOREDEPTH on a normal hole and ENDCOUNTERBOREDEPTH on an inverted one; ENDCBORE is
      // the other way round.
      const std::string prefix = o.atStart != inverted ? "" : "END";
      expected[prefix + o.depthKey] = at(s.lengths, segments, 0);
      expected[prefix + o.secondKey] = o.angle ? at(s.angles, segments, 2) : 2 * at(s.radii, segments, 1);
    }
    if (const std::vector<int32_t> sink = segmentsOf(row, "SINK"); !sink.empty())
      expected["SINKANGLE"] = at(s.angles, sink, 0);
    if (const std::vector<int32_t> conic = segmentsOf(row, "CONIC"); !conic.empty()) {
      expected["CONIC"] = 1;
      expected["CONEANGLE"] = at(s.angles, conic, 0);
    }
    const std::map<std::string, double> written = numbersOf(run.first());
    // With equal sizes and every expected key found in the loop below, no unexpected key can
    // remain.
    ASSERT_EQ(written.size(), expected.size());
    for (const auto& [key, value] : expected) {
      ASSERT_TRUE(written.count(key)) << key;
      EXPECT_NEAR(written.at(key), value, 1e-9) << key;
    }

    // The sketch maps (x, y) to (5, 6 + x, 7 + y): the axis runs along +y, the plane normal is +x.
    const double sign = inverted ? -1 : 1;
    // An inverted hole starts at the far end of its depth and runs back. With a depth of 6 the
    // start is (5, 12, 7), the direction (0, -1, 0) and the orientation (-1, 0, 0); otherwise they
    // are (5, 6, 7), (0, 1, 0) and (1, 0, 0).
    expectNear(drilling.getStartPoint(), vec3(5, 6 + (inverted ? depth : 0), 7), "start");
    expectNear(drilling.getDirection(), vec3(0, sign, 0), "direction");
    expectNear(drilling.getOrientation(), vec3(sign, 0, 0), "orientation");
    const metaTreePtrT history = drilling.getHistory().getThis();
    ASSERT_EQ(metaops::countChain(metaops::firstChild(history)), 2);
    EXPECT_EQ(keyOf(metaops::firstChild(history)), "SKETCH");
    EXPECT_EQ(keyOf(metaops::nextSibling(metaops::firstChild(history))), "CUT");
  }
}

TEST(holeRecognition, BodiesThatAreNoHolesStayAsTheyAre) {
  // The profile of a plain cylinder with radius 2 and length 6. Revolved fully as a cut it is
  // recognised, as a later test shows, so the cases that use it are refused for the one thing they
  // change.
  const std::vector<vec2> oci = {{0, 0}, {0, 2}, {6, 2}, {6, 0}};
  const std::string circle = "LOOP( CIRCLE( POINT(0.0 0.0) RAD(1.0) ) )";
  const std::string thread = "ANNOTATIONTHREAD( NAME(\"T\") )";
  struct caseS {
    const char* what;
    std::string part;
  };
  // Each case breaks one condition. For the limit on points, the ten kinds of "OCOCOCICIN" give
  // eleven points, because the start point on the axis counts too.
  const caseS cases[] = {
      {"a revolve of 359.9 degrees",
       partText(loopOf(oci), "CUT( NAME(\"H\") TYP(ROTATE) USED(\"S\") PARAM(359.9 0.0 0.0) )")},
      {"an arc in the profile",
       partText("LOOP( " + lineText({0, 0}, {0, 2}) + "ARC( POINT(0.0 2.0) POINT(3.0 2.5) POINT(6.0 2.0) ) " +
                    lineText({6, 2}, {6, 0}) + lineText({6, 0}, {0, 0}) + ")",
                kRevolve)},
      {"three points on the axis",
       partText(loopOf({{0, 0}, {0, 2}, {3, 2}, {4, 0}, {5, 2}, {8, 2}, {8, 0}}), kRevolve)},
      {"points on both sides of the axis",
       partText(loopOf({{0, 0}, {0, 2}, {3, 2}, {3, -1}, {5, -1}, {5, 0}}), kRevolve)},
      {"a segment going backwards",
       partText(loopOf({{0, 0}, {0, 2}, {6, 2}, {6, 1}, {3, 1}, {3, 0.5}, {6, 0.5}, {6, 0}}), kRevolve)},
      {"11 profile points", partText(loopOf(sectionOf("OCOCOCICIN").points), kRevolve)},
      {"a profile that matches no row", partText(loopOf(sectionOf("ONWI").points), kRevolve)},
      {"no centre line",
       "PART( ITEMS( SKETCH( NAME(\"S\") " + loopOf(oci) + " ) " + std::string(kRevolve) + " ) )"},
      {"a taper",
       partText(circle, "CUT( NAME(\"H\") TYP(EXTRUDE) USED(\"S\") PARAM(3.0 0.0 0.0) EXTDFTANGLE(2.0) )")},
      {"a loop of two circles",
       partText("LOOP( CIRCLE( POINT(0.0 0.0) RAD(1.0) ) CIRCLE( POINT(0.0 0.0) RAD(2.0) ) )",
                "CUT( NAME(\"H\") TYP(EXTRUDE) USED(\"S\") PARAM(3.0 0.0 0.0) )")},
      {"two loops",
       partText(circle + " " + circle, "CUT( NAME(\"H\") TYP(EXTRUDE) USED(\"S\") PARAM(3.0 0.0 0.0) )")},
      {"two thread annotations",
       partText(loopOf(oci),
                "CUT( NAME(\"H\") TYP(ROTATE) USED(\"S\") PARAM(360.0 0.0 0.0) ANNOTATIONSETS( "
                "ANNOTATIONSETTHREAD( " +
                    thread + " " + thread + " ) ) )")},
      {"a body of a part that is not negative",
       partText(loopOf(oci), "BASE( NAME(\"H\") TYP(ROTATE) USED(\"S\") PARAM(360.0 0.0 0.0) )")},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    // The text is parsed a second time because the run works on its own tree in place, which
    // leaves nothing to compare with.
    const metaObjectC before = parseTree(c.part);
    const runS run(c.part);
    EXPECT_TRUE(sameTree(run.tree.getThis(), before.getThis()));
  }
}

// The first PARAM number is the depth, a second of 1 turns the direction round, and a third of 1
// extends the body to both sides. In the last case the hole starts at 5 - 3 = 2 and is 2 * 3 = 6
// deep.
TEST(holeRecognition, ExtrudedCircleFollowsTheExtentOfItsBody) {
  struct caseS {
    const char* param;
    vec3 start;
    vec3 direction;
    double depth;
  };
  // The sketch's circle centre (1, 2) lies at (5, 7, 9); the plane normal is +x.
  const caseS cases[] = {
      {"3.0 0.0 0.0", {5, 7, 9}, {1, 0, 0}, 3},
      {"3.0 1.0 0.0", {5, 7, 9}, {-1, 0, 0}, 3},
      {"3.0 0.0 1.0", {2, 7, 9}, {1, 0, 0}, 6},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.param);
    const runS run(
        partText("LOOP( CIRCLE( POINT(1.0 2.0) RAD(1.5) ) )",
                 std::string("CUT( NAME(\"H\") TYP(EXTRUDE) USED(\"S\") PARAM(") + c.param + ") )"));
    ASSERT_EQ(run.keys(), std::vector<std::string>{"DRILLING"});
    const m3dFeatDrillingC drilling(run.first(), false);
    expectNear(drilling.getStartPoint(), c.start, "start");
    expectNear(drilling.getDirection(), c.direction, "direction");
    // For an extruded circle the orientation is the sketch's x axis, since the plane normal
    // already gives the direction; the revolved holes above use the normal.
    expectNear(drilling.getOrientation(), vec3(0, 1, 0), "orientation");
    const std::map<std::string, double> written = numbersOf(run.first());
    // The radius of 1.5 gives the diameter 3. Comparing whole maps also rules out any further
    // numeric element, such as INVERTED.
    EXPECT_EQ(written, (std::map<std::string, double>{{"DEPTH", c.depth}, {"DIAMETER", 3}}));
  }
}

// The base B refers to the same sketch, so removing the sketch would leave B without its profile.
// B itself stays because the part is not negative.
TEST(holeRecognition, SketchThatAnotherFeatureUsesIsKept) {
  const runS run(partText(loopOf({{0, 0}, {0, 2}, {6, 2}, {6, 0}}), kRevolve,
                          "BASE( NAME(\"B\") TYP(ROTATE) USED(\"S\") PARAM(90.0 0.0 0.0) )"));
  EXPECT_EQ(run.keys(), (std::vector<std::string>{"SKETCH", "DRILLING", "BASE"}));
  const m3dFeatDrillingC drilling(metaops::nextSibling(run.first()), false);
  EXPECT_EQ(metaops::utf8(drilling.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)), "Drilling 1");
  // The sketch is present twice now: the item list keeps one for B, and the history still begins
  // with its own.
  EXPECT_EQ(keyOf(metaops::firstChild(drilling.getHistory().getThis())), "SKETCH");
}

// The same part text stands unchanged among the rejected bodies above; only the negative flag
// makes its BASE a candidate.
TEST(holeRecognition, NegativePartExaminesItsBaseFeatures) {
  const runS run(partText(loopOf({{0, 0}, {0, 2}, {6, 2}, {6, 0}}),
                          "BASE( NAME(\"H\") TYP(ROTATE) USED(\"S\") PARAM(360.0 0.0 0.0) )"),
                 true);
  EXPECT_EQ(run.keys(), std::vector<std::string>{"DRILLING"});
}

// S1 and H1 become "Drilling 1", S2 and H2 "Drilling 2". In the list S1, H2, X, H1, S2 the first
// two names are replaced where they stand, X is kept, and H1 and S2 are dropped as repeats, which
// leaves "Drilling 1", "Drilling 2", "X". The second list names no recognised feature and stays as
// it is.
TEST(holeRecognition, EachExcludeListNamesEveryDrillingOnceWhereItsFirstNameStood) {
  const std::string loop = loopOf({{0, 0}, {0, 2}, {6, 2}, {6, 0}});
  // Both sketches share this content and differ only in their names, so the two holes are told
  // apart by name and not by shape.
  const std::string sketch =
      "MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0) CENTER( "
      "POINT(0.0 0.0) POINT(1.0 0.0) ) " +
      loop;
  const runS run(
      "PART( ITEMS( SKETCH( NAME(\"S1\") " + sketch +
      " ) CUT( NAME(\"H1\") TYP(ROTATE) USED(\"S1\") PARAM(360.0 0.0 0.0) ) SKETCH( NAME(\"S2\") " + sketch +
      " ) CUT( NAME(\"H2\") TYP(ROTATE) USED(\"S2\") PARAM(360.0 0.0 0.0) ) ) PARTLOD( PARTLODENTS( "
      "PARTLODENT( NAME(\"a\") PARTLODEXCFEATLST(\"S1\" \"H2\" \"X\" \"H1\" \"S2\") ) PARTLODENT( "
      "NAME(\"b\") PARTLODEXCFEATLST(\"X\") ) ) ) )");
  const metaObjectC expected = parseTree(
      "PARTLOD( PARTLODENTS( PARTLODENT( NAME(\"a\") PARTLODEXCFEATLST(\"Drilling 1\" \"Drilling 2\" \"X\") "
      ") "
      "PARTLODENT( NAME(\"b\") PARTLODEXCFEATLST(\"X\") ) ) )");
  EXPECT_EQ(run.keys(), (std::vector<std::string>{"DRILLING", "DRILLING"}));
  EXPECT_TRUE(sameTree(run.part.getDetailLevel().getThis(), expected.getThis()));
}
