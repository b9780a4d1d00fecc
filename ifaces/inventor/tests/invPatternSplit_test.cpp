// The split of a part's feature patterns before its items are built (patternsplit.psx): each
// case's part (IN) goes through splitFeaturePatterns and is compared with OUT, the patterns kept
// as they were and the resolved ones replaced by their copies.
#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3dgeom/featPatternGeom.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "inventor/build3dpart.h"
#include "inventor/invpart3d.h"
#include "invlinkTestSupport.h"

namespace {

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "patternsplit.psx");
  return f;
}

// Which recogniser accepts the positions of the part's first pattern: "circular" (tried first),
// "linear" or "none".
std::string recogniserOf(const metaObjectC& tree) {
  const m3dFeatGenC first =
      m3dPartC(tree.getThis(), false).getItems().findChild(mzComStringC(m3dFeatPatternC::classKey));
  const m3dFeatPatternC pattern(first.getThis(), false);
  featPatternGeomCircleC circle(pattern, 1, 0.5);
  if (circle.evaluate()) return "circular";
  featPatternGeomLinearC linear(pattern, 1);
  return linear.evaluate() ? "linear" : "none";
}

TEST(splitFeaturePatterns, KeepsThePatternsWithEnoughPositionsAndResolvesTheOthers) {
  const struct {
    const char* name;
    const char* recogniser;  // what accepts the first pattern, so the case tests the rule it names
  } cases[] = {{"CIRCLE_3_OF_72", "circular"},
               {"CIRCLE_3_OF_60", "circular"},
               {"GRID_5_OF_100", "linear"},
               {"GRID_5_OF_110", "linear"},
               {"NEITHER", "none"},
               {"TWO_PATTERNS", "circular"}};
  for (const auto& c : cases) {
    const metaObjectC tree = copyTree(fixture().part(c.name, "IN"));
    EXPECT_EQ(recogniserOf(copyTree(tree.getThis())), c.recogniser) << c.name;
    invPartC part(tree.getThis());
    splitFeaturePatterns(part);
    EXPECT_TRUE(sameTreeWithin(tree.getThis(), fixture().part(c.name, "OUT"), 1e-9)) << c.name;
  }
}

}  // namespace
