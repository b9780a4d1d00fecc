// The pattern command of the SolidWorks 3D build through createSWDocument with the part builder,
// against the stand-in and the simulated host (both in process), on the parts of
// data/patternbuild/patternbuild.psx: the saved documents and the neutral parts after the build
// compared with the expected files beside it (QUIL_RECORD_EXPECTED set writes them, to be read
// over), the stand-in's journal for the selections, marks and skipped instances.
#include "solidworks/buildsw3dPattern.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "solidworks/buildsw3d.h"
#include "swLinkTestSupport.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string dataFolder = std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data/";

const metaFixtureC& fixture() {
  static const metaFixtureC f("ifaces/solidworks/libs/geomcore/tests/data/patternbuild", "patternbuild.psx");
  return f;
}

bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

class swPatternBuildTest : public swtest::solidWorksTest {
 protected:
  void SetUp() override {
    swtest::solidWorksTest::SetUp();
    pool_ = at("pool");
    ASSERT_EQ(setenv("QUIL_PART_POOL", pool_.c_str(), 1), 0);
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(dataFolder + "partbuild/host.psx"));
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    (void)unsetenv("QUIL_PART_POOL");
    swMeta3dPatternC::set2007Form(false);
    swtest::solidWorksTest::TearDown();
  }
  // The case's part built with the built-in table: createSWDocument's answer; the tree after the
  // build written to <case>.tree (recording) or compared with it.
  int32_t build(const std::string& name, const std::string& expected) {
    const metaObjectC document = fixture().input(name);
    creation3dS context(app_.p);
    const int32_t answer = createSWDocument(document.getThis(), context);
    error_ = metaops::utf8(context.errorText);
    const std::string written = at(expected + ".tree");
    EXPECT_EQ(document.saveToFile(mzComStringC(written.c_str()), 1, 1), 1);
    const std::string expectedTree = dataFolder + "patternbuild/" + expected + ".tree";
    if (recording()) fs::copy_file(written, expectedTree, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(cadtest::sameTreeAsFile(written, expectedTree)) << name;
    return answer;
  }
  // The saved part against <expected>.sldprt.
  ::testing::AssertionResult savedAs(const std::string& file, const std::string& expected) {
    const std::string path = (fs::path(pool_) / file).string();
    const std::string expectedFile = dataFolder + "patternbuild/" + expected + ".sldprt";
    if (recording()) fs::copy_file(path, expectedFile, fs::copy_options::overwrite_existing);
    return cadtest::sameTreeAsFile(path, expectedFile);
  }
  // Each selection through the extension as "name type append mark".
  std::vector<std::string> markedSelections() {
    std::vector<std::vector<std::string>> columns;
    for (int index : {0, 1, 5, 6})
      columns.push_back(swlinktest::journalArguments(at("s.journal"), "SelectByID2", index));
    std::vector<std::string> rows;
    for (size_t k = 0; k < columns[0].size(); ++k) {
      std::string row;
      for (const std::vector<std::string>& column : columns)
        row += (row.empty() ? "" : " ") + (k < column.size() ? column[k] : std::string("?"));
      rows.push_back(row);
    }
    return rows;
  }
  size_t countCalls(const std::string& member) {
    size_t count = 0;
    swlinktest::visitJournalArguments(at("n.journal"), member, [&](IMetaTreeApi&, metaTreePtrT) { ++count; });
    return count;
  }

  std::string pool_;
  std::string error_;
  zentrovaHostC host_;
};

// The recognised patterns: the saved document lists each pattern with its arguments and skipped
// indices, the selections carry the marks of their branch.
struct nativeCaseS {
  const char* name;
  const char* file;
  const char* expected;
  std::vector<std::string> selections;
};

class swNativePatternTest : public swPatternBuildTest, public ::testing::WithParamInterface<nativeCaseS> {};

TEST_P(swNativePatternTest, BuildsTheRecognisedPatternWithItsSkippedInstances) {
  const nativeCaseS& c = GetParam();
  ASSERT_EQ(build(c.name, c.expected), 1) << error_;
  EXPECT_TRUE(savedAs(c.file, c.expected));
  EXPECT_EQ(markedSelections(), c.selections);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, swNativePatternTest,
    ::testing::Values(
        // 3 x 2, the position (10, 20) missing: skipped index a + b * count2 = 1 + 1 * 2.
        nativeCaseS{"GRID",
                    "grid.sldprt",
                    "grid",
                    {"Line1@Sketch2 EXTSKETCHSEGMENT BOOL(0) 1", "Line2@Sketch2 EXTSKETCHSEGMENT BOOL(1) 2",
                     "b BODYFEATURE BOOL(1) 4"}},
        // 8 about the origin, index 2 skipped.
        nativeCaseS{
            "CIRCLE_GAP2", "ring.sldprt", "circle_gap2", {"p AXIS BOOL(0) 1", "b BODYFEATURE BOOL(1) 4"}},
        // 7 instances, none skipped.
        nativeCaseS{
            "CIRCLE_GAP7", "ring.sldprt", "circle_gap7", {"p AXIS BOOL(0) 1", "b BODYFEATURE BOOL(1) 4"}},
        // Neither grid nor circle: the sketch, the base feature and the reference point.
        nativeCaseS{"SCATTERED",
                    "scatter.sldprt",
                    "scattered",
                    {"Sketch2 SKETCH BOOL(0) 64", "b BODYFEATURE BOOL(1) 4",
                     "Point1@Sketch2 EXTSKETCHPOINT BOOL(1) 32"}}),
    [](const ::testing::TestParamInfo<nativeCaseS>& info) { return std::string(info.param.expected); });

TEST_F(swPatternBuildTest, TheSketchDrivenPatternOf2007SelectsNoReferencePoint) {
  swMeta3dPatternC::set2007Form(true);
  ASSERT_EQ(build("SCATTERED", "scattered"), 1) << error_;
  EXPECT_TRUE(savedAs("scatter.sldprt", "scattered"));
  EXPECT_EQ(markedSelections(),
            (std::vector<std::string>{"Sketch2 SKETCH BOOL(0) 64", "b BODYFEATURE BOOL(1) 4"}));
}

}  // namespace
