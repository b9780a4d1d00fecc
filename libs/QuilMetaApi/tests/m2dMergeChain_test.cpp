// Merging of overlapping centre lines of a drawing and chaining of shapes into loops.
#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/m2d/m2dChainShapes.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "m2dTestSupport.h"

namespace {

TEST(m2dDrawingC, MergeCenterLinesJoinsOverlappingCentreLinesOfOneFigureOnly) {
  // Each name is a fixture with an input and an expected drawing. The set covers overlaps, gaps,
  // bridging, direction, containment, zero length and lines spread over several figures.
  const char* cases[] = {"M_OVERLAP",  "M_GAP",       "M_BRIDGE",   "M_BRIDGE_LAST", "M_PARALLEL",
                         "M_SOLID",    "M_TWO_ATTRS", "M_REVERSED", "M_CONTAINED",   "M_BACKWARD",
                         "M_TOUCHING", "M_FIGURES",   "M_ZERO"};
  for (const char* name : cases) {
    SCOPED_TRACE(name);
    // The merge edits the drawing in place, so each case starts from its own copy.
    metaObjectC drawing = m2dLoad(name);
    m2dDrawingC(drawing.getThis(), false).mergeCenterLines();
    EXPECT_TRUE(savesAsOut(drawing.getThis(), name));
  }
}

TEST(m2dDrawingC, MergeCenterLinesLeavesADrawingWithoutFiguresAlone) {
  metaObjectC drawing = metaObjectC::createFromString(mzComStringC("DRAWING( NAME(\"d\") )"), true, 0);
  // Leaving the drawing alone still allows one change: the call adds an empty DRAWINGITEMS block,
  // so the expected tree differs from the input by that block.
  metaObjectC expected =
      metaObjectC::createFromString(mzComStringC("DRAWING( NAME(\"d\") DRAWINGITEMS )"), true, 0);
  m2dDrawingC(drawing.getThis(), false).mergeCenterLines();
  EXPECT_TRUE(sameTree(drawing.getThis(), expected.getThis()));
}

TEST(chainShapes, OrdersJoinsAndClosesTheShapesOfAContainer) {
  const char* cases[] = {"C_RECTANGLE", "C_TWO", "C_THREE", "C_GAP", "C_TOUCH", "C_SINGLE"};
  for (const char* name : cases) {
    SCOPED_TRACE(name);
    metaObjectC loop = m2dLoad(name);
    // The answer is 1 for each container here, including the ones for a gap and a single shape;
    // what was joined or closed shows just in the saved tree.
    EXPECT_EQ(chainShapes(loop), 1);
    EXPECT_TRUE(savesAsOut(loop.getThis(), name));
  }
}

// The chain starts with the last stored line, (1, 0) to (1, 1). From there (1, 1) to (0, 0) and
// (0, 0) to (1, 0) follow head to tail and close the loop without turning a line round. The nodes
// themselves are moved, so a reference to one of them still resolves.
TEST(chainShapes, KeepsReferencesToTheReorderedShapes) {
  metaObjectC tree = metaObjectC::createFromString(
      mzComStringC("DOC( LOOP( LINE( POINT(0.0 0.0) POINT(1.0 0.0) ) LINE( POINT(1.0 1.0) POINT(0.0 0.0) ) "
                   "LINE( POINT(1.0 0.0) POINT(1.0 1.0) ) ) MOREF )"),
      true, 0);
  const metaObjectC loop(tree.findAttr(mzComStringC("LOOP")), false);
  // The node pointer is kept as the identity to look for after the reordering; the index 2 no
  // longer leads to it then.
  const metaTreePtrT last = loop.getAttrAt(2);
  const metaObjectRefC ref(tree.findAttr(metaObjectRefC::getElementKey()), false);
  ref.setTarget(last);
  EXPECT_EQ(chainShapes(loop), 1);
  EXPECT_EQ(loop.getAttrAt(0), last);
  // Three lines before and after: reordering neither loses a shape nor leaves a duplicate.
  EXPECT_EQ(loop.getAttrCount(), 3);
  EXPECT_EQ(ref.resolveTarget(true), last);
}

TEST(createShapeOfClass, AppendsAShapeOfTheClassThatAnswersThroughItsRegisteredClass) {
  metaObjectC loop = metaObjectC::create(mzComStringC("LOOP"), true);
  const mBaseShape2dC line = createShapeOfClass(loop, mzComStringC("LINE"));
  // The returned view is of the base type, so setting the points and measuring must reach the
  // line's own code through the registered class. For (0, 0) to (3, 4) the length is the root of 9
  // + 16, which is 5.
  EXPECT_EQ(line.setEndPoints({0, 0}, {3, 4}), 1);
  EXPECT_EQ(line.getLength(), 5.0);
  EXPECT_EQ(loop.getAttrAt(0), line.getThis());
  // Without a container node there is nothing to append to, and the answer is an empty view that
  // callers can test with isValidObj.
  EXPECT_FALSE(createShapeOfClass(metaObjectC(), mzComStringC("LINE")).isValidObj());
}

}  // namespace
