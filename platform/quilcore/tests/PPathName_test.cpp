#include "quilcore/PPathName.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include "classesTestSupport.h"

#include <fstream>
#include <string>

namespace {

struct pathCaseS {
  const char* path;
  const char* standard;
  const char* folder;
  const char* name;
  const char* withCfg;  // the extension replaced by "cfg"
};

TEST(PPathName, ReadsBothSeparatorsAndWritesSlashes) {
  const pathCaseS cases[] = {
      {"a\\b/c.dll", "a/b/c.dll", "a/b", "c.dll", "a/b/c.cfg"},
      {"/opt/quil/bin/x86/64/u3dout.so", "/opt/quil/bin/x86/64/u3dout.so", "/opt/quil/bin/x86/64",
       "u3dout.so", "/opt/quil/bin/x86/64/u3dout.cfg"},
      {"C:\\Tavorin\\jtout.dll", "C:/Tavorin/jtout.dll", "C:/Tavorin", "jtout.dll", "C:/Tavorin/jtout.cfg"},
      {"plain", "plain", "", "plain", "plain.cfg"},
      {"/top", "/top", "/", "top", "/top.cfg"},
      {"dir.d/name", "dir.d/name", "dir.d", "name", "dir.d/name.cfg"},
      {"a/.profile", "a/.profile", "a", ".profile", "a/.profile.cfg"},
      {"a/b.tar.gz", "a/b.tar.gz", "a", "b.tar.gz", "a/b.tar.cfg"},
      {"a/b/", "a/b/", "a/b", "", "a/b/.cfg"},
  };
  for (const pathCaseS& c : cases) {
    const PPathName path{PString(c.path)};
    EXPECT_EQ(path.standard(), c.standard) << c.path;
    EXPECT_EQ(path.native(), c.standard) << c.path;
    EXPECT_EQ(path.GetPath().standard(), c.folder) << c.path;
    EXPECT_EQ(path.GetName().standard(), c.name) << c.path;
    PPathName replaced = path;
    replaced.ReplaceExtension("cfg");
    EXPECT_EQ(replaced.standard(), c.withCfg) << c.path;
  }
}

TEST(PPathName, AnEmptyExtensionRemovesTheDot) {
  PPathName path{PString("a\\b/c.dll")};
  path.ReplaceExtension("");
  EXPECT_EQ(path.standard(), "a/b/c");
}

class PPathNameUnlink : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::string(QUIL_TEST_BIN_DIR) + "/unlink";
    (void)::mkdir(folder_.c_str(), 0700);
    target_ = folder_ + "/target.ps3";
    link_ = folder_ + "/link.ps3";
    (void)::unlink(link_.c_str());
    std::ofstream(target_) << "kept";
  }
  std::string folder_;
  std::string target_;
  std::string link_;
};

TEST_F(PPathNameUnlink, RemovesTheLinkAndNeverItsTarget) {
  ASSERT_EQ(::symlink(target_.c_str(), link_.c_str()), 0);
  EXPECT_TRUE(PPathName(PString(link_.c_str())).unlink());
  struct stat info {};
  EXPECT_NE(::lstat(link_.c_str(), &info), 0) << "the link is gone";
  ASSERT_EQ(::lstat(target_.c_str(), &info), 0) << "the target stays";
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // A dangling link goes as well.
  ASSERT_EQ(::symlink((folder_ + "/nowhere").c_str(), link_.c_str()), 0);
  EXPECT_TRUE(PPathName(PString(link_.c_str())).unlink());
  EXPECT_NE(::lstat(link_.c_str(), &info), 0);
}

TEST_F(PPathNameUnlink, RemovesAFileButNoFolderNorWhatIsMissing) {
  EXPECT_TRUE(PPathName(PString(target_.c_str())).unlink());
  struct stat info {};
  EXPECT_NE(::lstat(target_.c_str(), &info), 0);
  EXPECT_FALSE(PPathName(PString(target_.c_str())).unlink()) << "no such file";
  EXPECT_FALSE(PPathName(PString(folder_.c_str())).unlink()) << "a folder";
  EXPECT_EQ(::lstat(folder_.c_str(), &info), 0);
  EXPECT_FALSE(PPathName(PString("")).unlink());
}

}  // namespace
