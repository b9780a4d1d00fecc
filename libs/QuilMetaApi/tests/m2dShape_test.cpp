// The content views of figures: shape attributes, lines, texts, points and hatches.
#include "QuilMetaApi/m2d/m2dShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/m2d/m2dHatch.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "m2dTestSupport.h"

namespace {

using vec2 = vectorC2d<double>;

// The result owns its tree, so it must be kept in a variable for as long as views or node pointers
// into it are used.
metaObjectC parsed(const char* text) { return metaObjectC::createFromString(mzComStringC(text), true, 1); }

TEST(m2dLineC, ALineFromTheOriginToThreeFourHasLengthFiveAndItsTwoPointsAtAnyTolerance) {
  metaObjectC node = parsed("LINE( POINT(0.0 0.0) POINT(3.0 4.0) )");
  const m2dLineC line(node.getThis(), false);
  EXPECT_EQ(line.getLength(), 5.0);
  // The generic view has to find the line's own length through the node's name.
  EXPECT_EQ(mBaseShape2dC(node.getThis(), false).getLength(), 5.0);
  // A straight line needs no subdivision, so the tolerance must not affect the points, not even at
  // 0.
  for (double tolerance : {0.0, 0.01, 100.0}) {
    shapePointsT points;
    // The list starts with a stray point, and the count of 2 below shows that getPoints replaces
    // the content and does not append. The extra parentheses keep the macro from splitting the
    // argument at the comma inside the braces.
    EXPECT_TRUE((points.add({9, 9})));
    ASSERT_EQ(line.getPoints(points, tolerance), 2);
    ASSERT_EQ(points.count(), 2u);
    EXPECT_EQ(points[0], vec2(0, 0));
    EXPECT_EQ(points[1], vec2(3, 4));
  }
  EXPECT_TRUE(m2dLineC::isValidClass(node.getThis()));
  EXPECT_FALSE(m2dShapeAttrC::isValidClass(line));
}

TEST(m2dTextC, ScaleAndTransformThroughTheTextViewAndThroughAGenericShapeView) {
  matrixC3x3<double> quarterTurn = matrixC3x3<double>::identity();
  // With row vectors, the first row (0, 1) sends the x axis to y and the second row (-1, 0) sends
  // y to -x: a quarter turn counterclockwise with no rounding.
  quarterTurn[0] = 0;
  quarterTurn[1] = 1;
  quarterTurn[3] = -1;
  quarterTurn[4] = 0;
  struct caseS {
    const char* name;
    std::function<int32_t(metaTreePtrT)> edit;
  };
  // Where a fixture appears twice, the text view and the generic shape view must produce the same
  // tree, which shows that the generic call is dispatched to the text's own override.
  const caseS cases[] = {
      {"TEXT_SCALE", [](metaTreePtrT n) { return m2dTextC(n, false).scale(2); }},
      {"TEXT_SCALE", [](metaTreePtrT n) { return mBaseShape2dC(n, false).scale(2); }},
      {"TEXT_SCALE_NO_WIDTH", [](metaTreePtrT n) { return m2dTextC(n, false).scale(2); }},
      {"TEXT_ROTATE", [&](metaTreePtrT n) { return m2dTextC(n, false).transf(quarterTurn); }},
      {"TEXT_ROTATE", [&](metaTreePtrT n) { return mBaseShape2dC(n, false).transf(quarterTurn); }},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    metaObjectC text = m2dLoad(c.name);
    EXPECT_EQ(c.edit(text.getThis()), 1);
    EXPECT_TRUE(savesAsOut(text.getThis(), c.name));
  }
}

TEST(m2dTextC, GettersReadTheTextKeysAndAnswerDefaultsForMissingOnes) {
  metaObjectC node = parsed(
      "TEXT( TEXT(\"M8\") POINT(1.5 2.5) HEIGHT(3.5) TEXTBH(4.0) TEXTBW(12.0) TEXTANGLE(30.0) TEXTALIGN(2) "
      "TEXTRELPOS(7) )");
  const m2dTextC text(node.getThis(), false);
  // Starts with the opposite of the expected state, so a getter that never writes it is caught.
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  // The text content is stored in a child that has the same name as the node itself, TEXT inside
  // TEXT.
  EXPECT_EQ(metaops::utf8(text.getText(state)), "M8");
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrFound);
  EXPECT_EQ(text.getTextPoint(), vec2(1.5, 2.5));
  EXPECT_EQ(text.getHeight(), 3.5);
  EXPECT_EQ(text.getTextBH(), 4.0);
  EXPECT_EQ(text.getTextBW(), 12.0);
  EXPECT_EQ(text.getAngle(), 30.0);
  EXPECT_EQ(text.getTextAlign(), 2);
  EXPECT_EQ(text.getTextRelPos(), 7);

  metaObjectC bare = parsed("TEXT");
  const m2dTextC empty(bare.getThis(), false);
  // Reading a missing angle answers 0 and reports attrNotFound, yet it also adds the key to the
  // node, as the hasAttr check below confirms. Such a read therefore changes the tree.
  EXPECT_EQ(empty.getAngle(state), 0.0);
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrNotFound);
  EXPECT_EQ(metaops::utf8(empty.getText(state)), "");
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrNotFound);
  EXPECT_TRUE(bare.hasAttr(mzComStringC("TEXTANGLE")));
  // A text has no points, so no extent.
  vec2 min(1, 1);
  vec2 max(2, 2);
  EXPECT_EQ(mBaseShape2dC(node.getThis(), false).getExtent(min, max), 0);
}

TEST(mObjPoint2dC, SettingAPointLeavesExactlyTwoNumbersAndOverwritesTwoInPlace) {
  metaObjectC three = parsed("POINT(5.0 6.0 7.0)");
  const mObjPoint2dC wrong(three.getThis(), false);
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrFound;
  // A point with three numbers is not read as its first two: the answer is (0, 0) with
  // attrNotFound. Setting it afterwards rebuilds the content as exactly two numbers.
  EXPECT_EQ(wrong.get(state), vec2(0, 0));
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrNotFound);
  wrong.set({1, 2});
  metaObjectC expected = parsed("POINT(1.0 2.0)");
  EXPECT_TRUE(sameTree(three.getThis(), expected.getThis()));

  metaObjectC two = parsed("POINT(5.0 6.0)");
  const metaTreePtrT first = metaops::firstChild(two.getThis());
  mObjPoint2dC(two.getThis(), false).set({1, 2});
  // The first child is still the same node after the set, so pointers to the numbers of a well
  // formed point survive a change of its values.
  EXPECT_EQ(metaops::firstChild(two.getThis()), first);
  EXPECT_TRUE(sameTree(two.getThis(), expected.getThis()));
}

TEST(m2dShapeAttrC, ReadsTypeWidthAndCosmeticFlag) {
  metaObjectC node = parsed("SHAPEATTR( SHAPETYP(2) SHAPEWIDTH(3) COSMETIC(1) )");
  const m2dShapeAttrC attr(node.getThis(), false);
  EXPECT_TRUE(m2dShapeAttrC::isValidClass(attr));
  // The stored SHAPETYP of 2 is the value of kCenter.
  EXPECT_EQ(attr.getType(), m2dShapeAttrC::kCenter);
  EXPECT_EQ(attr.getWidth(), 3);
  EXPECT_EQ(attr.getCosmetic(), 1);
}

TEST(m2dHatchesC, AssignHatchIndicesCountsEveryChildAndSkipsReferencesWithoutTarget) {
  metaObjectC tree = m2dLoad("HATCH_INDEX");
  const m2dFigureC figure(tree.getThis(), false);
  // The circle goes: its reference no longer resolves.
  ASSERT_TRUE(figure.getFigurItems().delItem(1));
  // A reference without target must be passed over without ending the pass, so the remaining
  // hatches still get their indices.
  figure.getHatches().assignHatchIndices();
  EXPECT_TRUE(savesAsOut(tree.getThis(), "HATCH_INDEX"));
}

TEST(m2dHatchesC, TheHatchViewsIndexTheirOwnEntriesAndResolveTheLoopShapes) {
  metaObjectC tree = m2dLoad("PIPELINE");
  const m2dFigureC figure = m2dDrawingC(tree.getThis(), false).getDrawItems().getItem(0);
  ASSERT_TRUE(figure.hasHatches());
  const m2dHatchesC hatches = figure.getHatches();
  ASSERT_EQ(hatches.countItems(), 2);
  const m2dHatchC first = hatches.getItem(0);
  EXPECT_EQ(first.getDistance(), 2.0);
  EXPECT_EQ(first.getHatchLines().countItems(), 2);
  EXPECT_EQ(first.getHatchLines().getItem(1).getFirstPoint(), vec2(10, 0));
  ASSERT_EQ(first.getHatchLoops().countItems(), 1);
  const m2dHatchLoopRefListC refs = first.getHatchLoops().getItem(0).getShapeRefs();
  ASSERT_EQ(refs.countItems(), 2);
  // The shape used by both hatches. The node is shared and not copied, so the first loop's second
  // reference and the second hatch's first reference must answer the same pointer, that of the
  // figure's third item.
  const metaTreePtrT shared = refs.getItem(1).getShape().getThis();
  EXPECT_EQ(shared, figure.getFigurItems().getItemNode(2));
  EXPECT_EQ(hatches.getItem(1).getHatchLoops().getItem(0).getShapeRefs().getItem(0).getShape().getThis(),
            shared);
  // The shape deleted: the entry answers an empty view.
  EXPECT_TRUE(figure.getFigurItems().delItem(2));
  // refs was obtained before the deletion and stays usable: its entry remains, and resolving it
  // now answers an empty view. The neighbouring entry is not affected.
  EXPECT_FALSE(refs.getItem(1).getShape().isValidObj());
  EXPECT_TRUE(refs.getItem(0).getShape().isValidObj());
}

}  // namespace
