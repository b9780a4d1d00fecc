// The native check-in of a user-defined feature on the Pro/TOOLKIT stand-in: the description of a
// definition file (data/checkin/bracket.gph, copied into a folder "udf" of the test's own) written
// to a file, read back with the test's folder written "$ROOT" and compared with the cases of
// data/checkin/udf.psx; the search for a versioned definition file in the working folder and the
// session's search path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "cad/proe/proeControl.h"
#include "checkinTestSupport.h"
#include "proe/nativeCheckin.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Relative to the source tree: definition() puts QUIL_SOURCE_DIR in front of it, while
// metaFixtureC takes it as it stands.
const std::string checkinData = "ifaces/proe/libs/geomcore/tests/data/checkin";

using checkintest::fileText;
using checkintest::replaceAll;

// Gives each test a folder tree of its own: definitions go into "udf", the session works in "work"
// and the written description lies beside both. Because the definition is not in the working
// folder, a call that changes into the definition's folder and fails to return shows up in
// workingDirectory().
class checkinUdf : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    // Test name and process id keep parallel runs apart; the removal that follows clears what an
    // aborted run with the same id may have left.
    root_ = (fs::path(testing::TempDir()) / ("udf_" + name + "-" + std::to_string(getpid()))).string();
    fs::remove_all(root_);
    fs::create_directories(root_ + "/udf");
    fs::create_directories(root_ + "/work");
    quilProeControl()->reset();
    quilProeControl()->setRoot((root_ + "/").c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "/work/").c_str()), PRO_TK_NO_ERROR);
    metafile_ = root_ + "/meta.psx";
  }
  // GoogleTest runs this even when a fatal assertion ended SetUp or the test body, so the folder
  // goes away in that case too.
  void TearDown() override {
    quilProeControl()->reset();
    fs::remove_all(root_);
  }
  // The definition file under the name in the folder "udf".
  std::string definition(const std::string& fileName) const {
    const std::string path = root_ + "/udf/" + fileName;
    // Without an overwrite option copy_file throws if the target exists, so a test asking twice
    // for the same name must empty "udf" in between.
    fs::copy_file(std::string(QUIL_SOURCE_DIR) + "/" + checkinData + "/bracket.gph", path);
    return path;
  }
  // Passes null for the placed group; the test that has a group calls WriteUdfShellDocFile itself.
  ProError write(const std::string& udfPath, const char* instance) const {
    return ProENativeCheckin::WriteUdfShellDocFile(mzComStringC::fromLocal8Bit(udfPath.c_str()),
                                                   mzComStringC(instance), metafile_.c_str(), nullptr);
  }
  static std::string workingDirectory() {
    ProPath current{};
    EXPECT_EQ(ProDirectoryCurrentGet(current), PRO_TK_NO_ERROR);
    return mzComStringC::fromUtf16(current).toStdString();
  }
  // The written file, the folder masked, equals the case of udf.psx.
  ::testing::AssertionResult fileIs(const char* name) const {
    // Checked first so that a missing file is reported as such and not as a difference between
    // trees.
    if (!fs::exists(metafile_)) return ::testing::AssertionFailure() << metafile_ << " was not written";
    std::string text = fileText(metafile_);
    // The folder's name changes with test and process, so it is masked before parsing; root_ has
    // no trailing slash, and a path below it becomes "$ROOT/udf/...".
    replaceAll(text, root_, "$ROOT");
    const metaObjectC masked = parseTree(text);
    return sameTree(masked.getThis(), cases().expected(name));
  }
  static const metaFixtureC& cases() {
    // Loaded on first use and then shared by the tests of the process.
    static const metaFixtureC fixture(checkinData, "udf.psx");
    return fixture;
  }
  std::string root_, metafile_;
};

TEST_F(checkinUdf, TheDefinitionIsDescribedUnderItsUdfName) {
  struct caseS {
    const char* file;
    const char* instance;
    const char* expected;
  };
  const caseS cases[] = {
      {"bracket.gph", "", "BRACKET"},
      {"bracket.gph.12", "", "BRACKET_VERSIONED"},
      {"bracket.gph", "BRACKET_A", "BRACKET_INSTANCE"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.instance);
    // The first and third case both copy to "bracket.gph", which would throw if the earlier copy
    // were still there.
    fs::remove_all(root_ + "/udf");
    fs::create_directories(root_ + "/udf");
    // Otherwise a case that writes nothing could be compared with the previous case's output.
    fs::remove(metafile_);
    const std::string before = workingDirectory();
    EXPECT_EQ(write(definition(c.file), c.instance), PRO_TK_NO_ERROR);
    EXPECT_TRUE(fileIs(c.expected));
    EXPECT_EQ(workingDirectory(), before);
  }
}

TEST_F(checkinUdf, OnlyTheWildfire3BuildMapsThePlacedGroup) {
  // The bracket part of the mapping tests holds a placed thread group (id 12) with its dimensions.
  fs::copy_file(std::string(QUIL_SOURCE_DIR) + "/" + checkinData + "/bracket.prt.1",
                root_ + "/work/bracket.prt.1");
  ProMdl part = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &part), PRO_TK_NO_ERROR);
  ProGroup group{PRO_GROUP, 12, part};
  EXPECT_EQ(
      ProENativeCheckin::WriteUdfShellDocFile(mzComStringC::fromLocal8Bit(definition("bracket.gph").c_str()),
                                              "", metafile_.c_str(), &group),
      PRO_TK_NO_ERROR);
  // Other builds must give the same "BRACKET" case as a call without a group, so the group passed
  // in leaves no trace there.
  EXPECT_TRUE(fileIs(QUIL_WILDFIRE_VERSION == 3 ? "BRACKET_GROUP" : "BRACKET"));
}

TEST_F(checkinUdf, AFailingMappingOrAnUnwritableTargetWritesNothingAndRestoresTheFolder) {
  const std::string udf = definition("bracket.gph");
  const std::string before = workingDirectory();
  // The mapping's size read of the variable dimensions.
  quilProeControl()->addRule("ProArraySizeGet", 1, PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(write(udf, ""), PRO_TK_GENERAL_ERROR);
  EXPECT_FALSE(fs::exists(metafile_));
  EXPECT_EQ(workingDirectory(), before);

  // The rule above names only the first call and is used up, so this write gets past the mapping
  // and fails because the folder "missing" was never created.
  metafile_ = root_ + "/missing/meta.psx";
  EXPECT_EQ(write(udf, ""), PRO_TK_GENERAL_ERROR);
  EXPECT_FALSE(fs::exists(metafile_));
  EXPECT_EQ(workingDirectory(), before);
}

TEST_F(checkinUdf, TheHighestVersionWinsWhateverTheGapsThenTheBareFile) {
  struct caseS {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    int status;
    const char* found;
  };
  // Versions compare as numbers: .10 beats .2, though it sorts before it as text. A folder counts
  // like a file, so the folder .7 beats the file .3. Of .1000, .012, .x and .5 only .5 is a valid
  // version.
  const caseS cases[] = {
      {".2 and .10", {"bracket.gph.2", "bracket.gph.10", "bracket.gph"}, {}, 0, "bracket.gph.10"},
      {"only the bare file", {"bracket.gph"}, {}, 0, "bracket.gph"},
      {"a folder of that name", {}, {"bracket.gph"}, 0, "bracket.gph"},
      {"a versioned folder", {"bracket.gph.3"}, {"bracket.gph.7"}, 0, "bracket.gph.7"},
      {"no version beyond 999, none with a leading zero",
       {"bracket.gph.1000", "bracket.gph.012", "bracket.gph.x", "bracket.gph.5"},
       {},
       0,
       "bracket.gph.5"},
      {"nothing", {"other.gph.4", "bracket.gphx"}, {}, PRO_TK_NOT_EXIST, ""},
  };
  for (const caseS& c : cases) {
    const std::string folder = root_ + "/versions/";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const std::string& file : c.files) std::ofstream(folder + file) << "x";
    for (const std::string& made : c.folders) fs::create_directories(folder + made);
    // The preset text shows that a search without a result leaves the output argument alone.
    mzComStringC found("unchanged");
    EXPECT_EQ(ProENativeCheckin::GetVersionedPath((folder + "bracket.gph").c_str(), found), c.status)
        << c.what;
    EXPECT_EQ(found.toStdString(), c.status == 0 ? folder + c.found : "unchanged") << c.what;
  }
}

TEST_F(checkinUdf, TheWorkingFolderWinsOverTheSearchPath) {
  const std::string first = root_ + "/first/", second = root_ + "/second/", work = root_ + "/work/";
  fs::create_directories(first);
  fs::create_directories(second);
  // Two spellings of one option, each with a folder. The cases expect both to be searched, in the
  // order they were added.
  quilProeControl()->addOptionValue("search_path", first.c_str());
  quilProeControl()->addOptionValue("SEARCH_PATH", second.c_str());
  struct caseS {
    const char* what;
    std::vector<std::string> files;
    // A failing option read (the n-th call since the reset; 0 none).
    int failingRead;
    int status;
    const char* found;
  };
  // The folder's rank comes before the version: the bare work/shaft.gph beats first/shaft.gph.4,
  // and first/shaft.gph beats second/shaft.gph.2. In the last case second/shaft.gph exists, so
  // PRO_TK_NOT_EXIST can only come from the failed read, whose own error is not passed on.
  const caseS cases[] = {
      {"working folder and a search folder", {"work/shaft.gph", "first/shaft.gph.4"}, 0, 0, "work/shaft.gph"},
      {"the first search folder that holds it",
       {"second/shaft.gph.2", "first/shaft.gph"},
       0,
       0,
       "first/shaft.gph"},
      {"only the second", {"second/shaft.gph.2"}, 0, 0, "second/shaft.gph.2"},
      {"neither", {"first/other.gph"}, 0, PRO_TK_NOT_EXIST, ""},
      {"a failing option read: an empty list", {"second/shaft.gph"}, 5, PRO_TK_NOT_EXIST, ""},
  };
  for (const caseS& c : cases) {
    // Empties the folders but keeps them, since "work" is the session's working directory and the
    // other two are named in the options.
    for (const std::string& folder : {first, second, work})
      for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    for (const std::string& file : c.files) std::ofstream(root_ + "/" + file) << "x";
    if (c.failingRead)
      quilProeControl()->addRule("ProConfigoptArrayGet", c.failingRead, PRO_TK_GENERAL_ERROR);
    mzComStringC found;
    // The name goes in without extension; the lookup itself adds ".gph" and any version.
    EXPECT_EQ(ProENativeCheckin::GetUdfSourceFile("shaft", found), c.status) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(found.toStdString(), root_ + "/" + c.found) << c.what;
    }
  }
}

}  // namespace
