// The samples' jobs (samples/jobs/selink-*.psx over samples/models) run through the host program of
// the build's installation tree as the demo runs them: Solid Edge (the stand-in) not running at
// first, a private user and temporary folder, the sample host script. What the runs leave is read
// back through the tree store and compared with the files of data/samples (the output folder
// written "$OUT", a named hole's tick suffix as "TICKS").
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "hostRun.h"
#include "hostRunTree.h"
#include "selinkTestSupport.h"
#include "solidedge/seDocAttr.h"

namespace {

namespace fs = std::filesystem;

const fs::path source(QUIL_SOURCE_DIR);
const fs::path expectedFolder = source / selinkData / "samples";

// Every string below node (node included): the output folder as "$OUT"; the processor ticks the
// builder appends to a named hole's name as "TICKS".
void normalise(metaTreePtrT node, const std::string& output) {
  static const std::regex holeName("^(counterbore)[0-9]+$");
  std::string text;
  int32_t isText = 0;
  if (store().isString(node, &isText) == 0 && isText && store().getStringText(node, &text) == 0)
    (void)store().setStringText(node,
                                std::regex_replace(replaced(text, output, "$OUT"), holeName, "$1TICKS"));
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child))
    normalise(child, output);
}

// One run's folder below the test's binary folder: out/ the output folder, temp/ the temporary
// folder, user/ the user's folder; the stand-in's journal (filtered to document-level calls by
// data/samples/control.psx) is written there as solidedge.journal.
class selinkSamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(QUIL_TEST_BIN_DIR) / "selink-samples" / info->name();
    fs::remove_all(dir_);
    for (const char* sub : {"out", "temp", "user"}) fs::create_directories(dir_ / sub);
    fs::copy_file(expectedFolder / "control.psx", dir_ / "control.psx");
  }
  // The host program converts the sample job; more arguments in arguments; streams as runHost's.
  runS convert(const std::string& job, const std::string& arguments = "",
               const std::string& streams = "2>&1") const {
    const std::string d = dir_.string();
    return runHost("--module selink103 --host-script '" + (source / "samples/jobs/selink-host.psx").string() +
                       "' --host-journal '" + d + "/host.journal' --convert '" +
                       (source / "samples/jobs" / job).string() + "' --output '" + d + "/out' --result '" +
                       d + "/result.psx' " + arguments,
                   streams, hostEnvironment(d));
  }
  // The tree of the run's file, normalised.
  metaObjectC readNormalised(const fs::path& name) const {
    metaObjectC tree = readTree(dir_ / name);
    normalise(tree.getThis(), (dir_ / "out").string());
    return tree;
  }
  // The saved document equals the expected file of the same name.
  void expectSaved(const std::string& name) const {
    EXPECT_TRUE(
        sameTree(readNormalised(fs::path("out") / name).getThis(), readTree(expectedFolder / name).getThis()))
        << name;
  }
  fs::path dir_;
};

TEST_F(selinkSamplesTest, TheBracketIsSavedWithItsFeaturesSketchesSystemsColourAndIdentification) {
  const runS run = convert("selink-bracket.psx");
  ASSERT_EQ(run.status, 0) << shown(run);
  EXPECT_EQ(filesIn(dir_ / "out"), std::vector<std::string>{"bracket.par"});
  expectSaved("bracket.par");
  // The identification block names the sample's MIDENT.
  const metaObjectC saved = readTree(dir_ / "out/bracket.par");
  std::string identification;
  for (metaTreePtrT set : childrenNamed(childNamed(saved.getThis(), "PROPERTYSETS"), "PROPERTYSET"))
    for (metaTreePtrT property : childrenNamed(childNamed(set, "PROPERTIES"), "PROPERTY"))
      if (textsOf(childNamed(property, "NAME")) == std::vector<std::string>{"TAVORINIDSTR"})
        identification = textsOf(childNamed(property, "VALUE")).at(0);
  const seDocAttrC block = seDocAttrC::fromText(mzComStringC(identification.c_str()));
  const metaObjectC sample = readTree(source / "samples/models/bracket.ps3");
  EXPECT_EQ(textsOf(childNamed(block.getThis(), "IDENT")), textsOf(childNamed(sample.getThis(), "MIDENT")))
      << identification;
  // The host saw the environment registered, the options set up and the save events; the
  // context's rules read the CAD system's name and version from the application proxy.
  EXPECT_TRUE(sameTree(cutJournal(readTree(dir_ / "host.journal").getThis()).getThis(),
                       readTree(expectedFolder / "bracket-host.journal").getThis()));
  EXPECT_TRUE(fs::is_empty(dir_ / "temp"));
}

TEST_F(selinkSamplesTest, TheClampBuildsEachMemberOnceAndMatesThroughConnectionPoints) {
  const runS run = convert("selink-clamp.psx");
  ASSERT_EQ(run.status, 0) << shown(run);
  // The repeated bracket has one file, the negative slot none.
  EXPECT_EQ(filesIn(dir_ / "out"),
            (std::vector<std::string>{"bracket.par", "clamp.asm", "jaw.asm", "pad.par", "screw.par"}));
  for (const char* name : {"clamp.asm", "jaw.asm"}) expectSaved(name);
  EXPECT_TRUE(sameTree(readNormalised("solidedge.journal").getThis(),
                       readTree(expectedFolder / "clamp-solidedge.journal").getThis()));
  EXPECT_TRUE(fs::is_empty(dir_ / "temp"));
}

TEST_F(selinkSamplesTest, TheBracketToParasolidLeavesOnlyTheExport) {
  const runS run = convert("selink-bracket-xb.psx");
  ASSERT_EQ(run.status, 0) << shown(run);
  EXPECT_EQ(filesIn(dir_ / "out"), std::vector<std::string>{"bracket.x_b"});
  EXPECT_GT(fs::file_size(dir_ / "out/bracket.x_b"), 0u);
  EXPECT_TRUE(fs::is_empty(dir_ / "temp")) << "the job's private folder is gone";
}

TEST_F(selinkSamplesTest, TheJobAgainFindsItsFileAndAddsNothing) {
  ASSERT_EQ(convert("selink-bracket.psx").status, 0);
  const std::string first = slurp(dir_ / "out/bracket.par");
  fs::remove(dir_ / "solidedge.journal");
  const runS again = convert("selink-bracket.psx");
  ASSERT_EQ(again.status, 0) << shown(again);
  EXPECT_EQ(slurp(dir_ / "out/bracket.par"), first);
  const metaObjectC journal = readTree(dir_ / "solidedge.journal");
  EXPECT_EQ(callsOf(journal.getThis(), "Add").size(), 0u) << canon(journal.getThis());
  EXPECT_EQ(callsOf(journal.getThis(), "SaveAs").size(), 0u) << canon(journal.getThis());
}

TEST_F(selinkSamplesTest, ABrokenInputFailsWithTheBrokenDocumentText) {
  const runS run = convert("selink-bracket.psx", "--input '" + (expectedFolder / "broken.ps3").string() + "'",
                           "2>&1 >/dev/null");
  EXPECT_EQ(run.status, 1) << shown(run);
  EXPECT_TRUE(has(run, "zentrova: response text: Fehlerhaftes Dokument wurde übergeben")) << shown(run);
  EXPECT_TRUE(fs::is_empty(dir_ / "out"));
}

}  // namespace
