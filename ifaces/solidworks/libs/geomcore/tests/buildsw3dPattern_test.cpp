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
#include <utility>
#include <vector>

#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/tests/metaRecorderTestSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/swPart.h"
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

// The pattern command behind a selection of the template's front plane, which no fallback may
// delete.
class preselectingPatternC : public swMeta3dPatternC {
 public:
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override {
    const swPartC* part = static_cast<const swPartC*>(data);
    ASSERT_TRUE(part && part->modelDoc);
    VARIANT_BOOL selected = VARIANT_FALSE;
    ASSERT_EQ(part->modelDoc->SelectByName(_bstr_t(u"Front Plane").GetBSTR(), _bstr_t(u"PLANE").GetBSTR(), 0,
                                           0, 0, &selected),
              S_OK);
    ASSERT_TRUE(swcom::isTrue(selected));
    swMeta3dPatternC::execute(reader, content, data);
  }
};

metaComC* makePreselectingPattern() { return new preselectingPatternC(); }

// The roads that make no native pattern, or one only after a second try: the rules set before
// the build, the calls counted in the journal afterwards.
struct fallbackCaseS {
  const char* name;
  const char* file;
  const char* expected;
  std::function<void()> rules;
  std::vector<std::pair<std::string, size_t>> calls;
};

class swPatternFallbackTest : public swPatternBuildTest,
                              public ::testing::WithParamInterface<fallbackCaseS> {};

TEST_P(swPatternFallbackTest, ResolvesTheNodeAndDeletesOnlyWhatItMade) {
  const fallbackCaseS& c = GetParam();
  if (c.rules) c.rules();
  const metaObjectC document = fixture().input(c.name);
  creation3dS context(app_.p);
  const int32_t answer = createSWDocument(document.getThis(), context,
                                          withRows(swBuild3dCommands(), {{8, makePreselectingPattern}}));
  ASSERT_EQ(answer, 1) << metaops::utf8(context.errorText);
  const std::string written = at(std::string(c.expected) + ".tree");
  EXPECT_EQ(document.saveToFile(mzComStringC(written.c_str()), 1, 1), 1);
  const std::string expectedTree = dataFolder + "patternbuild/" + c.expected + ".tree";
  if (recording()) fs::copy_file(written, expectedTree, fs::copy_options::overwrite_existing);
  EXPECT_TRUE(cadtest::sameTreeAsFile(written, expectedTree));
  // The saved part still has its front plane and no sketch left open.
  EXPECT_TRUE(savedAs(c.file, c.expected));
  for (const auto& [member, count] : c.calls) EXPECT_EQ(countCalls(member), count) << member;
}

const auto readBack = [](int32_t call) {
  return [call] { swtest::swControl().addResultRule("SwPatternData", "GetSkippedItemCount", call, 7); };
};

INSTANTIATE_TEST_SUITE_P(
    Fallbacks, swPatternFallbackTest,
    ::testing::Values(
        // The read-back differs once: the second write as a variant, the pattern stays.
        fallbackCaseS{"GRID",
                      "grid.sldprt",
                      "grid_second_write",
                      readBack(1),
                      {{"SetSkippedItemArray", 1}, {"SetSkippedItems", 1}, {"DeleteSelection", 0}}},
        // It always differs: pattern and sketch deleted, the node resolved.
        fallbackCaseS{"GRID",
                      "grid.sldprt",
                      "grid_never_read",
                      readBack(0),
                      {{"SetSkippedItemArray", 1}, {"SetSkippedItems", 1}, {"DeleteSelection", 1}}},
        // Both creations throw: no feature, the sketch deleted, the node resolved.
        fallbackCaseS{
            "GRID",
            "grid.sldprt",
            "grid_creation_throws",
            [] { swtest::swControl().addRule("SwFeatureManager", "FeatureLinearPattern", 0, E_FAIL); },
            {{"FeatureLinearPattern", 2}, {"DeleteSelection", 1}}},
        // Below 5 percent: nothing drawn or deleted, the opened sketch closed, resolved: the base
        // sketch, the pattern sketch and the four copies each opened and closed.
        fallbackCaseS{"SPARSE",
                      "sparse.sldprt",
                      "sparse",
                      {},
                      {{"CreateSketchLine", 0}, {"DeleteSelection", 0}, {"SketchEditingSwitch", 12}}},
        // The base feature was never built: skipped, the node unchanged.
        fallbackCaseS{"NO_BASE", "nobase.sldprt", "no_base", {}, {{"SketchEditingSwitch", 2}}},
        // The plane cannot be found: resolved before any sketch is opened.
        fallbackCaseS{"NO_PLANE", "noplane.sldprt", "no_plane", {}, {{"DeleteSelection", 0}}},
        // The circle's skip list does not read back: 169 runs, the definition is still applied,
        // the node resolved.
        fallbackCaseS{"CIRCLE_GAP2",
                      "ring.sldprt",
                      "circle_never_read",
                      readBack(0),
                      {{"DocumentCall169", 1}, {"ModifyDefinition", 1}, {"BlankRefGeom", 1}}},
        // The sketch-driven pattern's creation throws: no feature, the sketch deleted, resolved.
        fallbackCaseS{
            "SCATTERED",
            "scatter.sldprt",
            "scattered_no_feature",
            [] { swtest::swControl().addRule("SwFeatureManager", "FeatureSketchDrivenPattern", 0, E_FAIL); },
            {{"FeatureSketchDrivenPattern", 1}, {"DeleteSelection", 1}, {"BlankSketch", 0}}},
        // No axis results (the rule lets the call run and answer nothing): the sketch deleted,
        // resolved.
        fallbackCaseS{
            "CIRCLE_GAP2",
            "ring.sldprt",
            "circle_no_axis",
            [] { swtest::swControl().addNullResultRule("SwPart", "InsertAxisFromSelection", 0); },
            {{"InsertAxisFromSelection", 1}, {"FeatureCircularPattern", 0}, {"DeleteSelection", 1}}}),
    [](const ::testing::TestParamInfo<fallbackCaseS>& info) { return std::string(info.param.expected); });

// ---- sweeps ----

// A sweep's road: the saved part (profiles, path and arguments), the marked selections and the
// sweep calls.
struct sweepCaseS {
  const char* name;
  const char* expected;
  std::vector<std::string> selections;
  std::vector<std::pair<std::string, size_t>> calls;
};

class swSweepTest : public swPatternBuildTest, public ::testing::WithParamInterface<sweepCaseS> {};

TEST_P(swSweepTest, SelectsTheProfilesAndThePathAndSweeps) {
  const sweepCaseS& c = GetParam();
  ASSERT_EQ(build(c.name, c.expected), 1) << error_;
  EXPECT_TRUE(savedAs("sweep.sldprt", c.expected));
  EXPECT_EQ(markedSelections(), c.selections);
  for (const auto& [member, count] : c.calls) EXPECT_EQ(countCalls(member), count) << member;
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, swSweepTest,
    ::testing::Values(
        // Three profiles with mark 1, the path of one segment (line start to arc start) with mark 2.
        sweepCaseS{"SWEEP_THREE",
                   "sweep_three",
                   {"Sketch1 SKETCH BOOL(1) 1", "Sketch2 SKETCH BOOL(1) 1", "Sketch3 SKETCH BOOL(1) 1",
                    "3DSketch1 SKETCH BOOL(1) 2"},
                   {{"Sketch3DSwitch", 2}, {"InsertProtrusionSwept", 1}, {"InsertCutSwept", 0}}},
        // One sketch: an empty 3D sketch opened and closed, selected with mark 2; a cut.
        sweepCaseS{"SWEEP_ONE",
                   "sweep_one",
                   {"Sketch1 SKETCH BOOL(1) 1", "3DSketch1 SKETCH BOOL(1) 2"},
                   {{"Sketch3DSwitch", 2}, {"InsertProtrusionSwept", 0}, {"InsertCutSwept", 1}}},
        // No known sketch: no path, the selection cleared, the cut on an empty selection makes none.
        sweepCaseS{"SWEEP_NONE",
                   "sweep_none",
                   {},
                   {{"Sketch3DSwitch", 0}, {"InsertCutSwept", 1}, {"ClearSelection2", 2}}}),
    [](const ::testing::TestParamInfo<sweepCaseS>& info) { return std::string(info.param.expected); });

TEST_F(swPatternBuildTest, AFailedPathLineLeavesTheSweepWithTheGuardsSettingsRestored) {
  // The sketch "l" draws the first line; the sweep's path line is the second.
  swtest::swControl().addRule("SwPart", "CreateSketchLine", 2, E_FAIL);
  const metaObjectC document = fixture().input("SWEEP_THREE");
  creation3dS context(app_.p);
  EXPECT_EQ(createSWDocument(document.getThis(), context), 0);
  EXPECT_EQ(countCalls("InsertProtrusionSwept"), 0u);
  // The part builder's guard and the sweep's each switch (389) and restore (390) once.
  EXPECT_EQ(countCalls("DocumentCall389"), 2u);
  EXPECT_EQ(countCalls("DocumentCall390"), 2u);
  EXPECT_EQ(swlinktest::journalArguments(at("t.journal"), "SetUserPreferenceToggle", 0).size(),
            std::size_t{12});
}

}  // namespace
