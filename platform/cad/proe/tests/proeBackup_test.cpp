// The stand-in's backups of a model into another folder and the deletion of a model's files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Sets up a folder with two versions of the block, which is also the control's root, and an empty
// folder named backup. Both versions are copies of one file, so whatever a backup writes can be
// compared with that file. The block is retrieved from the higher version, 2.
class proeBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-backup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    quilProeControl()->setRoot(dir_.string().c_str());
    fs::create_directories(dir_ / "backup");
    for (const char* file : {"block.prt.1", "block.prt.2"})
      fs::copy_file(proetest::data + "geometry/block.prt.1", dir_ / file);
    ASSERT_EQ(ProDirectoryChange(proetest::wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"block", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // The data starts zeroed and at most one character less than the path's size is copied, so the
  // text stays terminated; a longer path is cut off.
  static ProMdldata folder(const char16_t* path) {
    ProMdldata data{};
    std::u16string(path).copy(data.path, std::size(data.path) - 1);
    return data;
  }
  fs::path dir_;
  ProMdl part_ = nullptr;
};

TEST_F(proeBackup, ABackupGoesIntoTheFolderAndLeavesTheModelsFile) {
  struct caseS {
    const char* label;
    const char16_t* path;
    ProError status;
    const char* written;  // below the test's folder, or null
  };
  const caseS cases[] = {
      {"a relative folder", u"backup", PRO_TK_NO_ERROR, "backup/block.prt.1"},
      {"again: the next version", u"backup/", PRO_TK_NO_ERROR, "backup/block.prt.2"},
      {"the model's own folder", u".", PRO_TK_NO_ERROR, "block.prt.3"},
      {"a missing folder", u"none", PRO_TK_E_NOT_FOUND, nullptr},
      {"no folder", u"", PRO_TK_BAD_INPUTS, nullptr},
  };
  // The cases share one folder and depend on their order: the second finds block.prt.1 from the
  // first and writes block.prt.2. The model's own folder already holds versions 1 and 2, so the
  // backup there becomes 3.
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    const ProMdldata target = folder(c.path);
    EXPECT_EQ(ProMdlBackup(part_, &target), c.status);
    if (c.written) {
      EXPECT_TRUE(proetest::sameTrees((dir_ / c.written).string(), proetest::data + "geometry/block.prt.1"));
    }
  }
  EXPECT_EQ(ProMdlBackup(part_, nullptr), PRO_TK_BAD_INPUTS);
  // The model keeps its own file.
  ProMdldata data{};
  ASSERT_EQ(ProMdldataGet(part_, &data), PRO_TK_NO_ERROR);
  // Still 2, although the backup into its own folder wrote a version 3.
  EXPECT_EQ(data.version, 2);
}

TEST_F(proeBackup, ADeleteRemovesEveryVersionAndTheModel) {
  const ProMdldata target = folder(u"backup");
  // The backup comes first, to show that the deletion stays within the model's own folder.
  ASSERT_EQ(ProMdlBackup(part_, &target), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProMdlDelete(part_), PRO_TK_NO_ERROR);
  EXPECT_FALSE(fs::exists(dir_ / "block.prt.1"));
  EXPECT_FALSE(fs::exists(dir_ / "block.prt.2"));
  // The backup is another folder's.
  EXPECT_TRUE(fs::exists(dir_ / "backup/block.prt.1"));
  ProMdl again = nullptr;
  // The model has left the session too, so its name is not found and its old handle is refused.
  EXPECT_NE(ProMdlInit(u"block", PRO_MDL_PART, &again), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProMdlDelete(part_), PRO_TK_BAD_INPUTS);
}

}  // namespace
