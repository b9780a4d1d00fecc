// Sketch shapes and shape lists: the shape views over their 2D bases, new lines, navigation in a
// loop, the shortest shape of a list, the loops of a sketch, and the record lists of the sketch
// analyses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dFrameRecordList.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/math/geom2d.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

namespace {

using vec2 = vectorC2d<double>;

TEST(m3dCircleC, LengthPointsAndScaleOfACircle) {
  const metaObjectC tree = parseTree("CIRCLE( POINT(4 6) RAD(2.0) )");
  const m3dCircleC circle(tree.getThis(), false);
  // The length is 2π times the radius 2.
  EXPECT_EQ(circle.getLength(), 12.566370614359172);
  // Step 0 is 5 degrees; the accumulated angle ends just below 355 degrees, then the point at 2 pi.
  shapePointsT points;
  // The steps from 0 to 355 degrees give 72 points, and the closing one makes 73. Point 72 falls
  // on point 0 again, but only within rounding, hence the tolerance below.
  ASSERT_EQ(circle.getPoints(points, 0), 73);
  EXPECT_NEAR(points[72].x, points[0].x, 1e-12);
  EXPECT_NEAR(points[72].y, points[0].y, 1e-12);
  EXPECT_EQ(circle.scale(0.5), 1);
  EXPECT_TRUE(sameTree(tree.getThis(), parseTree("CIRCLE( POINT(2.0 3.0) RAD(1.0) )").getThis()));
  EXPECT_TRUE(m3dCircleC::isValidClass(circle));
}

TEST(m3dArcC, ThreePointArcMeasuresReversesAndKeepsItsMiddlePoint) {
  const metaObjectC tree = parseTree("ARC( POINT(1.0 0.0) POINT(0.0 1.0) POINT(-1.0 0.0) )");
  const m3dArcC arc(tree.getThis(), false);
  EXPECT_DOUBLE_EQ(arc.getRad(), 1.0);
  EXPECT_DOUBLE_EQ(arc.getSegmentAngle(), 180.0);
  EXPECT_DOUBLE_EQ(arc.getLength(), M_PI);
  // getMiddlePoint gives the centre of the arc's circle, here (0, 0), and not the second stored
  // point (0, 1).
  EXPECT_EQ(arc.getMiddlePoint(), vec2(0, 0));
  // Generically, through the 2D shape registry, the arc measures the same.
  EXPECT_DOUBLE_EQ(mBaseShape2dC(tree.getThis(), false).getLength(), M_PI);

  EXPECT_EQ(arc.reverse(), 1);
  EXPECT_TRUE(
      sameTree(tree.getThis(), parseTree("ARC( POINT(-1.0 0.0) POINT(0.0 1.0) POINT(1.0 0.0) )").getThis()));
  // Only the outer two points are replaced; the stored middle point (0, 1) stays. The three now
  // lie on one line and describe no circle, so the test asks for no radius or length from here on.
  EXPECT_EQ(arc.setEndPoints(vec2(0, -1), vec2(0, 3)), 1);
  EXPECT_TRUE(
      sameTree(tree.getThis(), parseTree("ARC( POINT(0.0 -1.0) POINT(0.0 1.0) POINT(0.0 3.0) )").getThis()));
  vec2 start;
  vec2 end;
  ASSERT_EQ(arc.getEndPoints(start, end), 1);
  EXPECT_EQ(start, vec2(0, -1));
  EXPECT_EQ(end, vec2(0, 3));
}

TEST(m3dLineC, CreateMakesAnUnlinkedLineOwnedWhenAsked) {
  // With true the view owns the new node and releases it, which is right only as long as nobody
  // links the node into a tree.
  const m3dLineC line = m3dLineC::create(vec2(1, 2), vec2(3, 4), true);
  EXPECT_TRUE(sameTree(line.getThis(), parseTree("LINE( POINT(1.0 2.0) POINT(3.0 4.0) )").getThis()));
  EXPECT_EQ(metaops::parentOf(line.getThis()), nullptr);
  EXPECT_EQ(line.getLength(), std::sqrt(8.0));

  // A borrowing view leaves the node to whoever links it.
  const metaObjectC list = parseTree("LOOP");
  const m3dLineC linked = m3dLineC::create(vec2(0, 0), vec2(0, 5), false);
  (void)list.appendAttr(linked.getThis());
  // appendAttr links the node itself and not a copy, so the view made before linking now sees the
  // list as its parent.
  EXPECT_EQ(linked.getParentShapes().getThis(), list.getThis());
  EXPECT_EQ(m3dLoopC(list.getThis(), false).getShape(0).getLength(), 5.0);
}

TEST(m3dCenterLineC, CopiesShareABorrowedNodeAndDuplicateAnOwnedOne) {
  // dup makes a node that outlives the parsed temporary, which is gone at the end of this
  // statement. That leaves the new view as the only owner.
  const m3dCenterLineC owned(parseTree("CENTER( POINT(0 0) POINT(0 4) )").dup(1, 0), true);
  const m3dCenterLineC copy(owned);
  // Two owning views on one node would both release it, so copying an owner has to duplicate the
  // node. A borrowing view releases nothing and can share it.
  ASSERT_NE(copy.getThis(), owned.getThis());
  EXPECT_TRUE(sameTree(copy.getThis(), owned.getThis()));
  const m3dCenterLineC borrowed(owned.getThis(), false);
  const m3dCenterLineC shared(borrowed);
  EXPECT_EQ(shared.getThis(), owned.getThis());
  // A centre line measures as a line, also generically.
  EXPECT_EQ(mBaseShape2dC(owned.getThis(), false).getLength(), 4.0);
}

TEST(m3dShapesC, NextAndPreviousShapeWrapAroundTheList) {
  const metaObjectC tree = parseTree(
      "LOOP( LINE( POINT(0 0) POINT(1 0) ) ARC( POINT(1 0) POINT(2 1) POINT(1 2) ) LINE( POINT(1 2) POINT(0 "
      "0) ) )");
  const m3dLoopC loop(tree.getThis(), false);
  const metaTreePtrT a = loop.getItemNode(0);
  const metaTreePtrT b = loop.getItemNode(1);
  const metaTreePtrT c = loop.getItemNode(2);
  const metaObjectC stranger = parseTree("LINE");
  struct caseS {
    metaTreePtrT shape;
    metaTreePtrT next;
    metaTreePtrT previous;
  };
  // A shape that is not in the list, or a null one, gets the first shape as its next and the last
  // as its previous. A valid answer is therefore no proof that the shape belongs to the loop. Only
  // an empty list gives an invalid view.
  const caseS cases[] = {{a, b, c}, {b, c, a}, {c, a, b}, {stranger.getThis(), a, c}, {nullptr, a, c}};
  for (const caseS& k : cases) {
    const m3dShapeBaseC shape(k.shape, false);
    EXPECT_EQ(loop.getNextShape(shape).getThis(), k.next);
    EXPECT_EQ(loop.getPreviousShape(shape).getThis(), k.previous);
  }
  const metaObjectC empty = parseTree("LOOP");
  EXPECT_FALSE(m3dLoopC(empty.getThis(), false).getNextShape(m3dShapeBaseC(a, false)).isValidObj());
  EXPECT_FALSE(m3dLoopC(empty.getThis(), false).getPreviousShape(m3dShapeBaseC(a, false)).isValidObj());
}

TEST(m3dShapesC, ShortestShapeIsTheFirstOfTheShortestBelowTheBound) {
  struct caseS {
    const char* list;
    double length;
    int32_t index;  // -1: the out view stays
  };
  // The search starts from 1e8 and takes a shape only if it is strictly shorter. Of the lengths 3,
  // 2, 2 the first 2 wins, at index 1, and a line of exactly 1e8 is not taken. The circle measures
  // 2π · 0.25, about 1.57, which is below the line's 2.
  const caseS cases[] = {
      {"LOOP( LINE( POINT(0 0) POINT(3 0) ) LINE( POINT(0 0) POINT(2 0) ) LINE( POINT(5 5) POINT(5 7) ) )", 2,
       1},
      {"LOOP( CIRCLE( POINT(0 0) RAD(0.25) ) LINE( POINT(0 0) POINT(2 0) ) )", 0.5 * M_PI, 0},
      {"LOOP", 1e8, -1},
      {"LOOP( LINE( POINT(0 0) POINT(100000000 0) ) )", 1e8, -1},
      {"SKETCHSHAPECOL( LINE( POINT(0 0) POINT(0 0) ) )", 0, 0},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree(c.list);
    // The out view starts on a node outside the list, so a search that finds nothing can be seen
    // to leave it alone.
    const metaObjectC sentinel = parseTree("LINE");
    m3dShapeBaseC shortest(sentinel.getThis(), false);
    const m3dShapesC shapes(tree.getThis(), false);
    EXPECT_DOUBLE_EQ(shapes.getShortestShape(shortest), c.length) << c.list;
    EXPECT_EQ(shortest.getThis(), c.index < 0 ? sentinel.getThis() : shapes.getItemNode(c.index)) << c.list;
  }
}

TEST(m3dLoopsC, TheLoopsAreTheLoopChildrenOfTheSketchNode) {
  const metaObjectC tree = parseTree(
      "SKETCH( LOOP( LINE( POINT(1 1) POINT(2 2) ) ) CENTER( POINT(0 0) POINT(0 1) ) LOOP( CIRCLE( POINT(1 "
      "1) "
      "RAD(1) ) ) )");
  const m3dLoopsC loops(tree.getThis(), false);
  // Indices count the LOOP children only: loop 1 is the third child of the sketch, as the centre
  // line between them is skipped.
  ASSERT_EQ(loops.getLoopCount(), 2);
  EXPECT_EQ(keyOf(loops.getLoop(1).getItemNode(0)), "CIRCLE");
  EXPECT_FALSE(loops.getLoop(2).isValidObj());
  loops.scale(3.0);
  // Every loop scales; the centre line, no loop, stays.
  EXPECT_TRUE(sameTree(tree.getThis(),
                       parseTree("SKETCH( LOOP( LINE( POINT(3.0 3.0) POINT(6.0 6.0) ) ) CENTER( "
                                 "POINT(0 0) POINT(0 1) ) LOOP( CIRCLE( POINT(3.0 3.0) RAD(3.0) ) ) )")
                           .getThis()));
  // A factor of 0 changes nothing, so the radius keeps the 3 it got from the scaling before.
  loops.scaleItems(0.0);
  EXPECT_EQ(
      m3dCircleC(loops.getLoop(1).getItemNode(0), false).getRad(metaObjectVirtualDataBaseC::ATTRVALUEREF),
      3.0);
  m3dShapeBaseC shortest;
  // The line now runs from (3, 3) to (6, 6), which gives the root of 9 + 9.
  EXPECT_DOUBLE_EQ(loops.getLoop(0).getShortestShape(shortest), std::sqrt(18.0));
}

// Record lists ------------------------------------------------------------------------------------

TEST(m3dRecordLists, LineViewsSegmentsAndFramesAppendAndCopyRecordByRecord) {
  const metaObjectC loop = parseTree("LOOP( LINE( POINT(0 0) POINT(1 0) ) LINE( POINT(1 0) POINT(1 1) ) )");
  lineViewList lines;
  for (int32_t k = 0; k < 2; ++k)
    EXPECT_TRUE((lines.add(m3dLineC(m3dLoopC(loop.getThis(), false).getItemNode(k), false))));
  const lineViewList copy(lines);
  ASSERT_EQ(copy.count(), 2u);
  // The records are borrowing views, so the copied list points at the same nodes as the first one.
  EXPECT_EQ(copy[1].getThis(), lines[1].getThis());
  EXPECT_EQ(copy[1].getSecondPoint(), vec2(1, 1));
  lines.grow();
  // grow adds a default record, which for a view means one without a node.
  EXPECT_FALSE(lines[2].isValidObj());

  segment2dList segments;
  // append returns the number of records after adding, not the index of the new one.
  EXPECT_EQ(segments.append(0, 0, 1, 0), 1u);
  EXPECT_EQ(segments.append(1, 0, 1, 1), 2u);
  EXPECT_EQ(segments.append(5, 5, 6, 6), 3u);
  // The merge step joins the two touching segments into one.
  joinTouchingLines2d(segments);
  // The joined segments meet at (1, 0) in a right angle, so a shared end is enough to merge them.
  // The one from (5, 5) touches neither and stays.
  ASSERT_EQ(segments.count(), 2u);
  EXPECT_TRUE(segments.removeAt(1));
  EXPECT_FALSE(segments.removeAt(5));
  EXPECT_EQ(segments.count(), 1u);
  segments.grow();
  // Slot 1 held a segment before removeAt, so grow must clear a slot that is used again.
  EXPECT_EQ(segments[1].start, vec2(0, 0));
  EXPECT_EQ(segments[1].end, vec2(0, 0));

  frameRecordList frames;
  frameRecordS* first = frames.append();
  ASSERT_NE(first, nullptr);
  // A new frame starts as the identity matrix with a zero vector.
  EXPECT_EQ(first->matrix.determinant3(), 1.0);
  EXPECT_EQ(first->matrix[15], 1.0);
  EXPECT_EQ(first->vector, vectorC3d<double>());
  first->vector = vectorC3d<double>(1, 2, 3);
  frames.append()->matrix[12] = 7;
  EXPECT_EQ(frames.last().matrix[12], 7.0);
  const frameRecordList framesCopy(frames);
  // The copy must carry the values written after append, not fresh default frames.
  ASSERT_EQ(framesCopy.count(), 2u);
  EXPECT_EQ(framesCopy[0].vector, vectorC3d<double>(1, 2, 3));
  EXPECT_EQ(framesCopy.last().matrix[12], 7.0);
}

}  // namespace
