// The SolidWorks assembly builder through createSWDocument, against the stand-in and the simulated
// host (both in process), on the assemblies of data/asmbuild/asmbuild.psx: the saved assemblies
// read back with the tree store and compared with the expected files beside it, the host's journal
// of each road compared with its expected journal, the stand-in's calls, the produced paths and
// the documents left open (QUIL_RECORD_EXPECTED set writes the expected files, to be read over).
#include "solidworks/buildasm3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/tests/metaRecorderTestSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "solidworks/buildsw3d.h"
#include "swLinkTestSupport.h"
#include "swLogCapture.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string dataFolder =
    std::string(QUIL_SOURCE_DIR) + "/ifaces/solidworks/libs/geomcore/tests/data/asmbuild";

const metaFixtureC& fixture() {
  static const metaFixtureC f("ifaces/solidworks/libs/geomcore/tests/data/asmbuild", "asmbuild.psx");
  return f;
}

bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

class swAsmBuildTest : public swtest::solidWorksTest {
 protected:
  void SetUp() override {
    swtest::solidWorksTest::SetUp();
    pool_ = at("pool");
    ASSERT_EQ(setenv("QUIL_PART_POOL", pool_.c_str(), 1), 0);
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    (void)unsetenv("QUIL_PART_POOL");
    swtest::solidWorksTest::TearDown();
  }
  void startHost(const std::string& script) {
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(dataFolder + "/" + script));
  }
  int32_t build(const char* name, creation3dS& context) {
    const metaObjectC document = fixture().input(name);
    return createSWDocument(document.getThis(), context);
  }
  // The saved file (or, with recording, its expected file written from it) against expected, the
  // test's pool folder written as "POOL" in both (the components' files are full paths).
  ::testing::AssertionResult savedAs(const std::string& file, const std::string& expected) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = text.find(pool_); at != std::string::npos; at = text.find(pool_, at))
      text.replace(at, pool_.size(), "POOL");
    const std::string pooled = this->at("saved-in-pool.txt");
    std::ofstream(pooled) << text;
    const std::string expectedFile = dataFolder + "/" + expected;
    if (recording()) fs::copy_file(pooled, expectedFile, fs::copy_options::overwrite_existing);
    return cadtest::sameTreeAsFile(pooled, expectedFile);
  }
  ::testing::AssertionResult hostJournalIs(const std::string& expected) {
    const std::string expectedFile = dataFolder + "/" + expected;
    const metaObjectC journal(host_.simulation()->journalTree(), true);
    if (recording()) (void)journal.saveToFile(mzComStringC(expectedFile.c_str()), 1, 1);
    const std::string written = at("host.journal");
    if (journal.saveToFile(mzComStringC(written.c_str()), 1, 1) != 1)
      return ::testing::AssertionFailure() << "journal not written";
    return cadtest::sameTreeAsFile(written, expectedFile);
  }
  std::vector<std::string> produced(const creation3dS& context) const {
    std::vector<std::string> paths;
    for (uint32_t k = 0; k < context.producedPaths.count(); ++k) paths.push_back(context.producedPaths[k].toUtf8());
    return paths;
  }
  // The calls of the display switches (each with its flag) and of the insertion, in call order.
  std::vector<std::string> switchesAndInsertions() {
    std::vector<std::string> calls;
    const std::vector<std::string> view = swlinktest::journalArguments(at("view.journal"), "SetViewFlag", 0);
    const std::vector<std::string> creation =
        swlinktest::journalArguments(at("creation.journal"), "SetCreationFlag", 0);
    size_t v = 0, c = 0;
    for (const swtest::journalCallS& call : journal()) {
      if (call.member == "SetViewFlag" && v < view.size()) calls.push_back("view " + view[v++]);
      if (call.member == "SetCreationFlag" && c < creation.size()) calls.push_back("creation " + creation[c++]);
      if (call.member == "AddComponents4") calls.push_back("insert");
    }
    return calls;
  }
  std::string pool_;
  zentrovaHostC host_;
};

// Two parts and a negative part: the parts are built, inserted in member order by one call made
// while both display switches are off, fixed, flagged, and the saved assembly lists them; the
// member documents are closed and the produced paths end with the assembly.
TEST_F(swAsmBuildTest, BuildsTheMembersAndSavesTheAssemblyWithOneInsertion) {
  ASSERT_NO_FATAL_FAILURE(startHost("host.psx"));
  creation3dS context(app_.p);
  EXPECT_EQ(build("TWO", context), 1);
  EXPECT_EQ(context.errorText, mzComStringC());
  EXPECT_EQ(produced(context),
            (std::vector<std::string>{pool_ + "/bolt.sldprt", pool_ + "/nut.sldprt", pool_ + "/frame.sldasm"}));
  EXPECT_FALSE(fs::exists(pool_ + "/cutter.sldprt")) << "a negative part is not built";
  EXPECT_EQ(swtest::swControl().documentCount(), 0) << "nothing is left open";
  EXPECT_TRUE(savedAs(pool_ + "/frame.sldasm", "TWO.sldasm"));
  // The last switch calls before the one insertion switched both off; the next ones switch them on.
  const std::vector<std::string> calls = switchesAndInsertions();
  ASSERT_EQ(std::count(calls.begin(), calls.end(), "insert"), 1);
  const auto insert = std::find(calls.begin(), calls.end(), "insert");
  ASSERT_GE(insert - calls.begin(), 2);
  ASSERT_GE(calls.end() - insert, 3);
  EXPECT_EQ(std::vector<std::string>(insert - 2, insert + 3),
            (std::vector<std::string>{"view BOOL(0)", "creation BOOL(0)", "insert", "view BOOL(1)",
                                      "creation BOOL(1)"}));
  EXPECT_TRUE(hostJournalIs("road-built.journal"));
}

}  // namespace
