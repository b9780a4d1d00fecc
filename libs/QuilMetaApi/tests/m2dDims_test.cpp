// Dimensions and connection points of 2D documents: their scale and transf, alone and as part of
// a figure's scale.
#include "QuilMetaApi/m2d/m2dDims.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QuilMetaApi/m2d/m2dConnPoint.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "m2dTestSupport.h"

namespace {

// Points are row vectors here, so the translation sits in the third row: entries 6 and 7 hold the
// x and y move, and moveBy(10, 0) takes (1, 2) to (11, 2).
matrixC3x3<double> moveBy(double x, double y) {
  matrixC3x3<double> m = matrixC3x3<double>::identity();
  m[6] = x;
  m[7] = y;
  return m;
}

// A quarter turn about Z (exact entries), then a translation.
matrixC4x4<double> quarterTurnThenMove(const vectorC3d<double>& move) {
  // The rows are the images of the axes: (1, 0, 0) goes to (0, 1, 0) and (0, 1, 0) to (-1, 0, 0).
  // Writing 0, 1 and -1 directly avoids the rounding left by a cosine of 90 degrees, so results
  // can be compared exactly.
  matrixC4x4<double> m = matrixC4x4<double>::identity();
  m.setRow(0, {0, 1, 0});
  m.setRow(1, {-1, 0, 0});
  m.setTranslation(move);
  return m;
}

TEST(m2dDocumentC, ScaleTakesDimensionsExplodedDimensionsAndConnectionPointsAlong) {
  struct caseS {
    const char* what;
    const char* expected;
    bool figureOnly;
  };
  const caseS cases[] = {{"the drawing", "OUT", false}, {"its figure", "FIGURE_ONLY", true}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    metaObjectC drawing = m2dLoad("DIMS_SCALE");
    // The figure case scales the first figure through its own node, while drawing keeps ownership
    // of the whole tree.
    const metaTreePtrT node = c.figureOnly
                                  ? m2dDrawingC(drawing.getThis(), false).getDrawItems().getItem(0).getThis()
                                  : drawing.getThis();
    m2dDocumentC(node, false).scale(2);
    // The whole drawing is compared in both cases, so FIGURE_ONLY also shows whether anything
    // outside the scaled figure changed.
    EXPECT_TRUE(savesAs(drawing.getThis(), m2dFixture().part("DIMS_SCALE", c.expected)));
  }
}

TEST(m2dDimsC, TransformsAndConnectionPointEditsGiveTheExpectedTrees) {
  struct caseS {
    const char* name;
    std::function<int32_t(metaTreePtrT)> edit;
  };
  // The edits return int32_t like the calls they wrap. Each takes the root node of the case loaded
  // under its name, and the view it builds does not own that node.
  const caseS cases[] = {
      {"TRANSF_DIMS", [](metaTreePtrT n) { return m2dDimsC(n, false).transfDims(moveBy(10, 0)); }},
      {"CONN_MOVE",
       [](metaTreePtrT n) {
         matrixC4x4<double> m = matrixC4x4<double>::identity();
         m.setTranslation({10, 0, 0});
         return m2dConnectionsC(n, false).transf(m);
       }},
      {"CONN_TURN",
       [](metaTreePtrT n) {
         return m2dConnectionsC(n, false).transf(quarterTurnThenMove({1e9, 0, 0}));
       }},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    metaObjectC tree = m2dLoad(c.name);
    // The call has to report 1 and also leave the expected tree; a result of 1 alone would not
    // show that any entry was edited.
    EXPECT_EQ(c.edit(tree.getThis()), 1);
    EXPECT_TRUE(savesAsOut(tree.getThis(), c.name));
  }
}

TEST(m2dDimsC, EmptyListsAnswerOneAndStayEmpty) {
  metaObjectC dims = metaObjectC::create(m2dDimsC::getClassKey(), true);
  metaObjectC points = metaObjectC::create(m2dConnectionsC::getClassKey(), true);
  // An empty list counts as success: the answer is 1, not a count of edited entries, which would
  // be 0.
  EXPECT_EQ(m2dDimsC(dims.getThis(), false).scaleDims(2), 1);
  EXPECT_EQ(m2dDimsC(dims.getThis(), false).transfDims(moveBy(1, 1)), 1);
  EXPECT_EQ(m2dConnectionsC(points.getThis(), false).scale(2), 1);
  EXPECT_EQ(m2dConnectionsC(points.getThis(), false).transf(quarterTurnThenMove({1, 2, 3})), 1);
  EXPECT_EQ(dims.getAttrCount(), 0);
  EXPECT_EQ(points.getAttrCount(), 0);
}

TEST(m2dDimsC, ListsIndexTheirOwnEntries) {
  metaObjectC tree = m2dLoad("DIMS_SCALE");
  const m2dFigureC figure = m2dDrawingC(tree.getThis(), false).getDrawItems().getItem(0);
  const m2dDimsC dims = figure.getDims();
  // The count is asserted before indexing, so the test stops here if the fixture has fewer entries
  // than the indexes used below.
  ASSERT_EQ(dims.countItems(), 2);
  bool found = false;
  EXPECT_EQ(dims.getItem(1, found).getPoint().get(metaObjectVirtualDataBaseC::ATTRVALUEREF),
            vectorC2d<double>(-1, 0.5));
  EXPECT_TRUE(found);
  const m2dDimRefsC refs = dims.getItem(0, found).getDimRefs();
  ASSERT_EQ(refs.countItems(), 2);
  // The reference at index 0 must answer the point (3, 4) of the first dimension, showing that the
  // nested list indexes its own entries.
  EXPECT_EQ(refs.getItem(0).getPointValue(), vectorC2d<double>(3, 4));
  const m2dConnectionsC points = figure.getConnections();
  ASSERT_EQ(points.countItems(), 2);
  EXPECT_EQ(points.getItem(1).getDirectionValue(), vectorC3d<double>(1, 0, 0));
  EXPECT_EQ(figure.getExplodedDimensions().countItems(), 2);
}

}  // namespace
