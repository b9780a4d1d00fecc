// Sketch geometry edits and queries over one part of sketches (merging collinear lines, removing
// short segments, the centre line queries and snaps, single circles, item counts, 2D transforms)
// against the expected sketches, the loop edits at their guards, three-point arcs, and the
// cosmetic thread evaluation over a part of cosmetic sketches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/m3dgeom/cosmeticThread.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "m3dTestSupport.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec2 = vectorC2d<double>;
using vec3 = vectorC3d<double>;

const metaFixtureC& loops() {
  static const metaFixtureC f("libs/QuilMetaApi/tests/data/sketch", "loops.psx");
  return f;
}

const metaFixtureC& threads() {
  static const metaFixtureC f("libs/QuilMetaApi/tests/data/sketch", "threads.psx");
  return f;
}

TEST(m3dSketchBaseC, EditsAndQueriesOfTheSketchesGiveTheExpectedAnswersAndSketches) {
  struct caseS {
    const char* sketch;
    double (*run)(const m3dSketchC& s);
    double answer;
    const char* expected;  // the case holding the sketch as it must end; null: unchanged
  };
  const caseS cases[] = {
      {"SPLIT", [](const m3dSketchC& s) { return s.mergeCollinearLines(), 0.0; }, 0, "MERGEDSPLIT"},
      {"WRAP", [](const m3dSketchC& s) { return s.mergeCollinearLines(), 0.0; }, 0, "MERGEDWRAP"},
      {"TRIANGLE", [](const m3dSketchC& s) { return s.mergeCollinearLines(), 0.0; }, 0, nullptr},
      {"NOLOOPS", [](const m3dSketchC& s) { return s.mergeCollinearLines(), 0.0; }, 0, nullptr},
      {"CHAMFER", [](const m3dSketchC& s) { return double(s.removeShortSegments(0.01)); }, 1, "UNCHAMFERED"},
      {"CHAMFER", [](const m3dSketchC& s) { return double(s.removeShortSegments(0.001)); }, 0, nullptr},
      // Removing the short side would leave two lines: restored.
      {"TRIANGLE", [](const m3dSketchC& s) { return double(s.removeShortSegments(0.01)); }, -1, nullptr},
      // A one-circle loop is too small to edit; the triangle has no short side.
      {"TWOLOOPS", [](const m3dSketchC& s) { return double(s.removeShortSegments(0.01)); }, 0, nullptr},
      {"NOLOOPS", [](const m3dSketchC& s) { return double(s.removeShortSegments(0.01)); }, 0, nullptr},
      {"ARCS",
       [](const m3dSketchC& s) {
         vec2 centre(9, 9);
         double radius = 0;
         const bool single = s.isSingleCircle(&centre, &radius);
         EXPECT_TRUE(centre.isEqual(vec2(0, 0), 1e-12));
         EXPECT_NEAR(radius, 1, 1e-12);
         return double(single);
       },
       1, nullptr},
      {"ARCSOFF", [](const m3dSketchC& s) { return double(s.isSingleCircle(nullptr, nullptr)); }, 0, nullptr},
      {"TWOLOOPS", [](const m3dSketchC& s) { return double(s.isSingleCircle(nullptr, nullptr)); }, 0,
       nullptr},
      {"NOLOOPS", [](const m3dSketchC& s) { return double(s.isSingleCircle(nullptr, nullptr)); }, 0, nullptr},
      {"TWOLOOPS", [](const m3dSketchC& s) { return double(s.getLoops().getItemCount()); }, 4, nullptr},
      {"SPLIT", [](const m3dSketchC& s) { return double(s.getLoops().getItemCount()); }, 5, nullptr},
      {"NOLOOPS", [](const m3dSketchC& s) { return double(s.getLoops().getItemCount()); }, 0, nullptr},
      {"NOLOOPS",
       [](const m3dSketchC& s) {
         vec2 lo(7, 7);
         vec2 hi(7, 7);
         const bool measured = s.getBoundingBox(lo, hi);
         EXPECT_EQ(lo, vec2(7, 7));
         return double(measured);
       },
       0, nullptr},
      {"AXIS", [](const m3dSketchC& s) { return double(s.snapToCenterLine(0.01)); }, 1, "SNAPPEDAXIS"},
      {"AXIS", [](const m3dSketchC& s) { return double(s.snapToCenterLine(0.001)); }, 1, nullptr},
      {"AXIS", [](const m3dSketchC& s) { return double(s.snapLinesToCenterLine(0.01)); }, 1, "SNAPPEDAXIS"},
      {"SPLIT", [](const m3dSketchC& s) { return double(s.snapToCenterLine(1e9)); }, 1, nullptr},
      {"AXIS", [](const m3dSketchC& s) { return double(s.getLinesOnCenterLine().count()); }, 0, nullptr},
      // After the snap the left side lies on the centre line; the other sides do not.
      {"AXIS",
       [](const m3dSketchC& s) {
         (void)s.snapToCenterLine(0.01);
         const lineViewList lines = s.getLinesOnCenterLine();
         EXPECT_EQ(lines.count() ? lines[0].getThis() : nullptr, s.getLoop(0).getItemNode(0));
         EXPECT_EQ(s.isOnCenterLine(m3dLineC(s.getLoop(0).getItemNode(0), false)), 1);
         EXPECT_EQ(s.isOnCenterLine(m3dLineC(s.getLoop(0).getItemNode(2), false)), 0);
         return double(lines.count());
       },
       1, "SNAPPEDAXIS"},
      {"NOLOOPS",
       [](const m3dSketchC& s) {
         return double(s.isOnCenterLine(m3dLineC(s.getCenterLine().getThis(), false)));
       },
       1, nullptr},
      {"SPLIT",
       [](const m3dSketchC& s) {
         return double(s.isOnCenterLine(m3dLineC(s.getLoop(0).getItemNode(0), false)));
       },
       0, nullptr},
      {"AXIS",
       [](const m3dSketchC& s) {
         matrixC3x3<double> shift = matrixC3x3<double>::identity();
         shift[6] = 1;  // by (1, 2)
         shift[7] = 2;
         return double(s.transformItems2d(shift));
       },
       1, "SHIFTEDAXIS"},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = loops().input("LOOPS");
    const m3dPartItemsC items = m3dPartC(tree.getThis(), false).getItems();
    const m3dSketchC sketch(items.findFeatureByName(mzComStringC(c.sketch)).getThis(), false);
    ASSERT_TRUE(sketch.isValidObj()) << c.sketch;
    const metaObjectC before = copyTree(sketch.getThis());
    EXPECT_EQ(c.run(sketch), c.answer) << c.sketch << " " << (c.expected ? c.expected : "");
    EXPECT_TRUE(sameTree(sketch.getThis(), c.expected ? loops().expected(c.expected) : before.getThis()))
        << c.sketch;
  }
}

TEST(m3dLoopC, EditsKeepAtLeastOneLineAndEndForEveryTolerance) {
  // Two collinear lines merge into one; the last line left is not merged with itself.
  const metaObjectC two =
      parseTree("LOOP( LINE( POINT(0.0 0.0) POINT(1.0 0.0) ) LINE( POINT(1.0 0.0) POINT(2.0 0.0) ) )");
  m3dLoopC(two.getThis(), false).mergeCollinearLines();
  EXPECT_TRUE(sameTree(two.getThis(), parseTree("LOOP( LINE( POINT(0.0 0.0) POINT(2.0 0.0) ) )").getThis()));
  // Shapes no shorter than 1e8 are never found shortest, whatever the tolerance: nothing removed.
  const char* big =
      "LOOP( LINE( POINT(0.0 0.0) POINT(2e8 0.0) ) LINE( POINT(2e8 0.0) POINT(2e8 2e8) ) "
      "LINE( POINT(2e8 2e8) POINT(0.0 2e8) ) LINE( POINT(0.0 2e8) POINT(0.0 0.0) ) )";
  const metaObjectC square = parseTree(big);
  EXPECT_EQ(m3dLoopC(square.getThis(), false).removeShortSegments(1e9), 0);
  EXPECT_TRUE(sameTree(square.getThis(), parseTree(big).getThis()));
  // Every side short: the loop shrinks to two and is restored.
  const char* unit =
      "LOOP( LINE( POINT(0.0 0.0) POINT(1.0 0.0) ) LINE( POINT(1.0 0.0) POINT(1.0 1.0) ) "
      "LINE( POINT(1.0 1.0) POINT(0.0 1.0) ) LINE( POINT(0.0 1.0) POINT(0.0 0.0) ) )";
  const metaObjectC small = parseTree(unit);
  EXPECT_EQ(m3dLoopC(small.getThis(), false).removeShortSegments(5), -1);
  EXPECT_TRUE(sameTree(small.getThis(), parseTree(unit).getThis()));
}

TEST(m3dLoopC, ShortShapesBetweenArcsAndLinesJoinTheirNeighbours) {
  struct caseS {
    const char* loop;
    int32_t answer;
    const char* expected;
  };
  const caseS cases[] = {
      // line, short line, arc: the arc starts where the line ends.
      {"LOOP( LINE( POINT(0.0 0.0) POINT(4.0 0.0) ) LINE( POINT(4.0 0.0) POINT(4.0 0.001) ) "
       "ARC( POINT(4.0 0.002) POINT(2.0 2.0) POINT(0.0 0.0) ) )",
       -1, nullptr},
      {"LOOP( LINE( POINT(0.0 0.0) POINT(4.0 0.0) ) LINE( POINT(4.0 0.0) POINT(4.0 0.001) ) "
       "ARC( POINT(4.0 0.001) POINT(3.0 3.0) POINT(0.0 4.0) ) LINE( POINT(0.0 4.0) POINT(0.0 0.0) ) )",
       1,
       "LOOP( LINE( POINT(0.0 0.0) POINT(4.0 0.0) ) ARC( POINT(4.0 0.0) POINT(3.0 3.0) POINT(0.0 4.0) ) "
       "LINE( POINT(0.0 4.0) POINT(0.0 0.0) ) )"},
      // arc, short line, line: the arc ends where the line starts.
      {"LOOP( ARC( POINT(0.0 0.0) POINT(2.0 -1.0) POINT(4.0 0.0) ) LINE( POINT(4.0 0.0) POINT(4.0 0.001) ) "
       "LINE( POINT(4.0 0.001) POINT(4.0 4.0) ) LINE( POINT(4.0 4.0) POINT(0.0 0.0) ) )",
       1,
       "LOOP( ARC( POINT(0.0 0.0) POINT(2.0 -1.0) POINT(4.0 0.001) ) LINE( POINT(4.0 0.001) POINT(4.0 4.0) ) "
       "LINE( POINT(4.0 4.0) POINT(0.0 0.0) ) )"},
      // arc, short line, arc: the first arc ends where the second starts.
      {"LOOP( ARC( POINT(0.0 0.0) POINT(2.0 -1.0) POINT(4.0 0.0) ) LINE( POINT(4.0 0.0) POINT(4.0 0.001) ) "
       "ARC( POINT(4.0 0.001) POINT(5.0 2.0) POINT(4.0 4.0) ) LINE( POINT(4.0 4.0) POINT(0.0 0.0) ) )",
       1,
       "LOOP( ARC( POINT(0.0 0.0) POINT(2.0 -1.0) POINT(4.0 0.001) ) ARC( POINT(4.0 0.001) POINT(5.0 2.0) "
       "POINT(4.0 4.0) ) LINE( POINT(4.0 4.0) POINT(0.0 0.0) ) )"},
  };
  for (const caseS& c : cases) {
    const metaObjectC loop = parseTree(c.loop);
    EXPECT_EQ(m3dLoopC(loop.getThis(), false).removeShortSegments(0.01), c.answer) << c.loop;
    EXPECT_TRUE(sameTree(loop.getThis(), parseTree(c.expected ? c.expected : c.loop).getThis())) << c.loop;
  }
}

TEST(m3dArcC, CreateArc3PointsMakesAnUnlinkedArcThroughTheThreePoints) {
  const m3dArcC arc = createArc3Points(vec2(1, 0), vec2(0, 1), vec2(-1, 0), 1);
  EXPECT_EQ(arc.getParent(), nullptr);
  EXPECT_TRUE(
      sameTree(arc.getThis(), parseTree("ARC( POINT(1.0 0.0) POINT(0.0 1.0) POINT(-1.0 0.0) )").getThis()));
  EXPECT_NEAR(arc.getRad(), 1, 1e-12);
  // Not owned: the caller links it into a tree, which then owns it.
  const metaObjectC loop = parseTree("LOOP");
  const m3dArcC linked = createArc3Points(vec2(0, 0), vec2(1, 1), vec2(2, 0), 0);
  EXPECT_NE(loop.appendAttr(linked.getThis(), 0), nullptr);
  EXPECT_EQ(m3dLoopC(loop.getThis(), false).countItems(), 1);
}

// Cosmetic threads ---------------------------------------------------------------------------------

struct threadS {
  double length;
  double threadDiameter;
  double bodyDiameter;
  double overlapStart;
  double overlapLength;
};

TEST(m3dSketchBaseC, EvaluateCosmeticSketchGivesOneRecordPerThreadLine) {
  struct caseS {
    const char* sketch;
    std::vector<threadS> records;
  };
  const caseS cases[] = {
      // 4 below the axis: diameter 8; the body line at 5 (nearer than the one at 6) from before
      // the thread's start to past its end, clipped to the thread.
      {"PROF_COSMETIC", {{6, 8, 10, 0, 6}}},
      {"PROF_COS", {}},
      {"OTHER_COSMETIC", {}},
      {"E1_COSMETIC", {}},
      // The lower pieces join into one thread whose partner lies 4.0000005 above the axis.
      {"PROF_COSMETIC_PAIR", {{6, 8.0000005, 10, 0, 6}}},
      {"PROF_COSMETIC_FREE", {{6, 8, 0, 0, 0}}},
      {"PROF_COSMETIC_UP", {}},
      {"PROF_COSMETIC_DOT", {}},
      {"PROF_COSMETIC_NOAXIS", {}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.sketch);
    const metaObjectC tree = threads().input("THREADS");
    const m3dCosSketchC sketch =
        m3dPartC(tree.getThis(), false).getCosmeticDraws().findCosSketch(mzComStringC(c.sketch));
    ASSERT_TRUE(sketch.isValidObj());
    const m3dSketchProfileListT records = sketch.evaluateCosmeticSketch();
    ASSERT_EQ(records.count(), c.records.size());
    for (uint32_t k = 0; k < records.count(); ++k) {
      const threadS& e = c.records[k];
      EXPECT_NEAR(records[k].length, e.length, 1e-12);
      EXPECT_NEAR(records[k].threadDiameter, e.threadDiameter, 1e-12);
      EXPECT_NEAR(records[k].bodyDiameter, e.bodyDiameter, 1e-12);
      EXPECT_NEAR(records[k].overlapStart, e.overlapStart, 1e-12);
      EXPECT_NEAR(records[k].overlapLength, e.overlapLength, 1e-12);
    }
  }
}

TEST(m3dSketchBaseC, AThreadIsPlacedOnTheAxisInThePartWithARightHandedFrame) {
  const metaObjectC tree = threads().input("THREADS");
  const m3dPartC part(tree.getThis(), false);
  const m3dSketchProfileListT records =
      part.getCosmeticDraws().findCosSketch(mzComStringC("PROF_COSMETIC")).evaluateCosmeticSketch();
  ASSERT_EQ(records.count(), 1u);
  // The plane maps u to the part's y and v to its z from (1, 2, 3); the thread starts at u = 1,
  // 4 below the axis.
  const matrix4& placement = records[0].placement;
  EXPECT_EQ(placement.getTranslation(), vec3(1, 3, 3));
  EXPECT_EQ(placement.getRow(0), vec3(0, 1, 0));   // along the axis
  EXPECT_EQ(placement.getRow(2), vec3(0, 0, -1));  // towards the thread line
  EXPECT_EQ(placement.getRow(1), vec3(1, 0, 0));   // third × first
  EXPECT_EQ(placement[3], 0);
  EXPECT_EQ(placement[15], 1);
  EXPECT_GT(placement.determinant3(), 0);

  // The installed analysis hands the same record to a revolve through its profile sketch.
  m3dSketchProfileListT profiles;
  part.getItems().findFeatureByName(mzComStringC("E1")).evaluateUsedSketch(profiles);
  ASSERT_EQ(profiles.count(), 1u);
  EXPECT_EQ(profiles[0].threadDiameter, 8);
  EXPECT_EQ(profiles[0].placement.getTranslation(), vec3(1, 3, 3));
}

TEST(evaluateThreadLines, AnAxisOfLengthZeroOrNoCosmeticLineGivesNoRecord) {
  segment2dList lines;
  (void)lines.append(1, -4, 7, -4);
  const matrix4 plane = matrix4::identity();
  EXPECT_EQ(evaluateThreadLines(plane, {3, 3}, {3, 3}, lines, lines).count(), 0u);
  EXPECT_EQ(evaluateThreadLines(plane, {0, 0}, {10, 0}, lines, segment2dList()).count(), 0u);
  // A line across the axis is no thread line.
  segment2dList across;
  (void)across.append(1, -4, 1, 4);
  EXPECT_EQ(evaluateThreadLines(plane, {0, 0}, {10, 0}, lines, across).count(), 0u);
  EXPECT_EQ(evaluateThreadLines(plane, {0, 0}, {10, 0}, lines, lines).count(), 1u);
}

}  // namespace
