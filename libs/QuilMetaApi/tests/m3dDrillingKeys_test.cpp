// The drilling keys the hole builders read with a found flag ("CONIC", "SINKANGLE"), and the key
// view of a creation-option attribute pair: values and flags, and the node afterwards, in which a
// missing key has been added empty.
#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "metaTestSupport.h"

namespace {

const metaFixtureC& fixture() {
  static const metaFixtureC f("drillingKeys.psx");
  return f;
}

TEST(m3dFeatDrillingC, ConicAndSinkAngleAnswerTheirValueAndWhetherTheKeyWasThere) {
  struct caseS {
    const char* name;
    bool conic;
    double value;
    bool found;
  };
  const caseS cases[] = {
      {"CONIC_MISSING", true, 0, false},
      {"CONIC_SET", true, 1, true},
      {"SINKANGLE_MISSING", false, 0, false},
      {"SINKANGLE_SET", false, 118, true},
  };
  for (const caseS& c : cases) {
    const metaObjectC node = copyTree(fixture().part(c.name, "IN"));
    const m3dFeatDrillingC drilling(node.getThis(), false);
    bool found = !c.found;
    const double value = c.conic ? drilling.isConic(found) : drilling.getSinkAngle(found);
    EXPECT_EQ(value, c.value) << c.name;
    EXPECT_EQ(found, c.found) << c.name;
    EXPECT_TRUE(sameTree(node.getThis(), fixture().part(c.name, "OUT"))) << c.name;
  }
}

TEST(mDocumentCreationOptionAttrMapC, PairKeyIsThePairsKeyElementCreatedWhenMissing) {
  for (const char* name : {"PAIR_KEY", "PAIR_WITHOUT_KEY"}) {
    const metaObjectC node = copyTree(fixture().part(name, "IN"));
    const mDocumentCreationOptionAttrMapC map(node.getThis(), false);
    const mDocumentCreationOptionAttrMapKeyC key = map.pairKey(map.getItem(0));
    EXPECT_TRUE(key.isValidObj()) << name;
    EXPECT_EQ(key.getOrEmpty().toStdString(),
              std::string(name) == "PAIR_KEY" ? "Design Tracking Properties" : "")
        << name;
    EXPECT_TRUE(sameTree(node.getThis(), fixture().part(name, "OUT"))) << name;
  }
}

}  // namespace
