// The feature patterns of a part against the Solid Edge stand-in.
//
// Each case of build3dpattern.psx holds a part (IN) whose items are handed to the 3D handlers one
// after another; before the pattern the journal starts afresh, the Solid Edge features of the
// items EXTRA names join the base feature record's further features, and the case's result rule
// applies. Every call the pattern makes (SOLIDEDGE) and the part's items afterwards (NEUTRAL) are
// compared with the case's trees.
//
// Through the 3D driver: the DRIVER cases of the same file run over their part (IN) in a folder of
// their own with the case's result rule; the error text (ERROR), the models of the saved document
// (SAVED) and the part's items afterwards (NEUTRAL) are compared.
#include "solidedge/build3dpattern.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seCaseFolderTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"
#include "solidedge/seLink.h"
#include "solidedge/segen3d.h"

namespace {

using namespace selink;

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "build3dpattern.psx");
  return f;
}

struct patternCaseS {
  const char* name;       // the case of build3dpattern.psx
  const char* ruleClass;  // the call-th call of the member answers value; null for none
  const char* ruleMember;
  int32_t call;
  int32_t value;
  bool fails;     // value is the failing status the call answers instead of running
  int32_t built;  // what buildFeaturePattern answers
};

void PrintTo(const patternCaseS& c, std::ostream* out) { *out << c.name; }

constexpr int32_t kUnsound = 1216476311;

const patternCaseS patternCases[] = {
    {"GRID_MISSING", nullptr, nullptr, 0, 0, false, 1},
    {"GRID_COMPLETE", nullptr, nullptr, 0, 0, false, 1},
    {"ROTATION_CENTRE", nullptr, nullptr, 0, 0, false, 1},
    {"CIRCLE_GAP", nullptr, nullptr, 0, 0, false, 1},
    {"THREE_FEATURES", nullptr, nullptr, 0, 0, false, 1},
    {"UNSOUND", "Pattern", "Status", 0, kUnsound, false, 0},
    // A failing call of the drawing: the pattern is resolved (the plane and profile stay).
    {"DRAWING_FAILS", "RectangularPatterns2d", "Add", 0, E_FAIL, true, 0},
    {"NO_BASE_RECORD", nullptr, nullptr, 0, 0, false, 0},
    {"SPACING_TWO_ZERO", nullptr, nullptr, 0, 0, false, 0},
};

class build3dPatternTest : public seStandinTest, public ::testing::WithParamInterface<patternCaseS> {};

TEST_P(build3dPatternTest, BuildsOrResolvesThePatternAsTheCaseSays) {
  const patternCaseS& c = GetParam();
  const dispPtrT doc = addDocument("SolidEdge.PartDocument");
  const metaObjectC neutral = fixture().input(c.name);
  gen3dPartC part(m3dPartC(neutral.getThis(), false), doc.get());
  myMetaReaderC reader;
  for (const seGen3dHandlerFactoryF make : seGen3dHandlers())
    if (make) reader.addCom(make());
  const metaTreePtrT items = part.getItems().getThis();
  int32_t built = -1;
  for (metaTreePtrT item = metaops::firstChild(items); item;) {
    // Taken first: a resolved pattern leaves the items.
    const metaTreePtrT next = metaops::nextSibling(item);
    const m3dFeatPatternC pattern(item, false);
    if (pattern.isValidClass()) {
      seControl().reset();
      if (c.ruleClass && c.fails) seControl().addRule(c.ruleClass, c.ruleMember, c.call, c.value);
      if (c.ruleClass && !c.fails) seControl().addResultRule(c.ruleClass, c.ruleMember, c.call, c.value);
      seFeatureDataC* base = part.findFeature(mzComStringC("b"));
      for (const std::string& name : textsOf(childNamed(fixture().caseNode(c.name), "EXTRA")))
        base->extraFeatures.append(part.findFeature(mzComStringC(name.c_str()))->feature.get());
      built = buildFeaturePattern(pattern, part);
    } else {
      reader.exeNode(item, &part, 0);
    }
    item = next;
  }
  EXPECT_EQ(built, c.built);
  EXPECT_TRUE(sameTree(journal().getThis(), fixture().part(c.name, "SOLIDEDGE")));
  EXPECT_TRUE(sameTree(items, fixture().part(c.name, "NEUTRAL")));
  // A pattern built has a feature record of its own.
  seFeatureDataC* record = part.findFeature(mzComStringC("p"));
  EXPECT_EQ(record != nullptr && record->feature, c.built == 1);
  document::close(doc.get());
}

INSTANTIATE_TEST_SUITE_P(cases, build3dPatternTest, ::testing::ValuesIn(patternCases),
                         [](const ::testing::TestParamInfo<patternCaseS>& info) { return info.param.name; });

struct driverCaseS {
  const char* name;
  const char* ruleClass;  // every call of the member answers value; null for none
  const char* ruleMember;
  int32_t value;
};

void PrintTo(const driverCaseS& c, std::ostream* out) { *out << c.name; }

const driverCaseS driverCases[] = {
    {"DRIVER_GRID", nullptr, nullptr, 0},
    {"DRIVER_UNSOUND", "Pattern", "Status", kUnsound},
};

class build3dPatternDriverTest : public seCaseFolderTest, public ::testing::WithParamInterface<driverCaseS> {
 protected:
  void SetUp() override {
    enterCaseFolder("build3dpattern", "features part.par");
    seStandinTest::SetUp();
  }
};

TEST_P(build3dPatternDriverTest, BuildsThePartAsTheCaseSays) {
  const driverCaseS& c = GetParam();
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  ASSERT_TRUE(host_.startSimulation(dataFolder + "/gen3dHost.psx"));
  seControl().reset();
  if (c.ruleClass) seControl().addResultRule(c.ruleClass, c.ruleMember, 0, c.value);
  const metaObjectC document = copyTree(fixture().part(c.name, "IN"));

  runOver(fixture(), c.name, document.getThis(), seGen3dHandlers());

  const metaObjectC saved = readTree(dir_ / "out" / "plate.par");
  EXPECT_TRUE(sameTree(childNamed(saved.getThis(), "MODELS"), fixture().part(c.name, "SAVED")));
  EXPECT_TRUE(sameTree(childNamed(document.getThis(), "ITEMS"), fixture().part(c.name, "NEUTRAL")));
}

INSTANTIATE_TEST_SUITE_P(cases, build3dPatternDriverTest, ::testing::ValuesIn(driverCases),
                         [](const ::testing::TestParamInfo<driverCaseS>& info) { return info.param.name; });

}  // namespace
