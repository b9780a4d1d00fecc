// The placed shapes of a figure, as the CAD links draw them.
#include <gtest/gtest.h>

#include "QuilMetaApi/m2d/m2dPlacedShapes.h"
#include "metaTestSupport.h"

namespace {

TEST(placedFigureShapes, KeepsTheNamedKindsAndTurnsBeforeItMoves) {
  const metaFixtureC fixture("geometry.psx");
  const metaObjectC figure = fixture.input("PLACED_FIGURE");
  const metaObjectC before = copyTree(figure.getThis());
  const m2dFigurItemsC placed =
      placedFigureShapes(m2dFigureC(figure.getThis(), false), {"SHAPEATTR", "LINE"});
  EXPECT_TRUE(sameTreeWithin(placed.getThis(), fixture.expected("PLACED_FIGURE"), 1e-12));
  EXPECT_TRUE(sameTree(figure.getThis(), before.getThis())) << "the figure stays as it was";
}

}  // namespace
