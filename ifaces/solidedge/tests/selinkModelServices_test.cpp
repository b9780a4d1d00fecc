// The neutral-model services the link calls, under the names it calls them by, over fixtures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/m2d/m2dShape.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/mbase/mBaseArc2d.h"
#include "QuilMetaApi/mbase/mBaseCircle2d.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "selinkTestSupport.h"

TEST(selinkModelServices, TheDrawingsFiguresAndShapesAnswerUnderTheLinksNames) {
  metaFixtureC fixture(selinkData, "modelservices.psx");
  const m2dDrawingC drawing(fixture.part("DRAWING", "IN"), false);
  const m2dDrawingItemsC items = drawing.getDrawingItems();
  // Both accessors must lead to the same node of the drawing: the comparison is of node pointers,
  // so an equal copy would not pass.
  EXPECT_EQ(items.getThis(), drawing.getDrawItems().getThis());
  ASSERT_EQ(items.countItems(), 2);
  const m2dFigureC first = items.getFigure(0);
  EXPECT_EQ(textsOf(childNamed(first.getThis(), "NAME")), std::vector<std::string>{"first"});
  EXPECT_EQ(textsOf(childNamed(items.getFigure(1).getThis(), "NAME")), std::vector<std::string>{"second"});

  // The circle and the arc are found by position, as first child and next sibling of the first
  // figure's items, so their order in the fixture matters.
  const metaTreePtrT circleNode = metaops::firstChild(first.getFigurItems().getThis());
  const mBaseCircle2dC circle(circleNode, false);
  EXPECT_EQ(circle.getCenter(), (vectorC2d<double>{4, 6}));
  EXPECT_EQ(circle.getRadius(), 2.5);
  const mBaseArc2dC arc(metaops::nextSibling(circleNode), false);
  EXPECT_EQ(arc.getPoint0(), (vectorC2d<double>{1, 0}));

  const m2dShapeAttrC attribute(metaops::firstChild(items.getFigure(1).getFigurItems().getThis()), false);
  EXPECT_EQ(attribute.getShapeWidth(), 3);

  // The items node is made without the fixture's drawing, so it must come back with the right key,
  // no children and no parent.
  const m2dFigurItemsC fresh = m2dFigureC::newFigureItems(1);
  ASSERT_NE(fresh.getThis(), nullptr);
  EXPECT_EQ(keyOf(fresh.getThis()), "FIGURITEMS");
  EXPECT_EQ(metaops::firstChild(fresh.getThis()), nullptr) << "empty";
  // Starts as null because the status of getParent is dropped; a call that writes nothing then
  // counts as no parent.
  metaTreePtrT parent = nullptr;
  (void)store().getParent(fresh.getThis(), &parent);
  EXPECT_EQ(parent, nullptr) << "in no tree";
}

TEST(selinkModelServices, JoinLoopLinesStartsEachLineWhereTheLineBeforeEnds) {
  metaFixtureC fixture(selinkData, "modelservices.psx");
  // joinLoopLines changes the sketch's tree in place, so it works on a copy and the fixture's own
  // input stays as read.
  const metaObjectC sketch = copyTree(fixture.part("JOIN", "IN"));
  m3dSketchBaseC(sketch.getThis(), false).joinLoopLines();
  EXPECT_TRUE(sameTree(sketch.getThis(), fixture.part("JOIN", "OUT")));
}
