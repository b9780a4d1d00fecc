/*
 * Checks path handling on texts and on real files: both kinds of slash are read and plain slashes
 * written, and a path is split into folder, name and extension and joined again. The file tests
 * remove and copy files in a test folder, with symbolic links in play. They use lstat, which looks
 * at a link itself and not at what it points to, to tell a removed or replaced link from a changed
 * target.
 */
#include "quilcore/PPathName.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include "classesTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct pathCaseS {
  const char* path;
  const char* standard;
  const char* folder;
  const char* name;
  const char* withCfg;  // the extension replaced by "cfg"
};

TEST(PPathName, ReadsBothSeparatorsAndWritesSlashes) {
  // A dot starts an extension only inside the last name and not as its first character: dir.d/name
  // and a/.profile get .cfg appended, while a/b.tar.gz loses just .gz. With an empty last name,
  // a/b/ becomes a/b/.cfg.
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
    // ReplaceExtension changes the object itself, hence the copy.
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
  // The folder outlives a run, so mkdir may fail because it exists, and a link left behind has to
  // go first or symlink would fail in the test. The target is written anew because one test
  // removes it.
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

namespace {

struct mergeCaseS {
  const char* folder;
  const char* name;
  const char* merged;
};

TEST(PPathName, MergeDirAndFileJoinsWithOneSeparator) {
  // Slashes at the joint collapse to one, whichever side they come from: Reports// and /MakeOrBuy
  // give Reports/MakeOrBuy. An empty folder adds none, so the name stays relative, and an empty
  // name leaves the folder with a closing slash.
  const mergeCaseS cases[] = {
      {"/home/u/Reports", "MakeOrBuy", "/home/u/Reports/MakeOrBuy"},
      {"/home/u/Reports/", "MakeOrBuy", "/home/u/Reports/MakeOrBuy"},
      {"/home/u/Reports//", "/MakeOrBuy", "/home/u/Reports/MakeOrBuy"},
      {"C:\\Reports\\", "8_Welle 20_30", "C:/Reports/8_Welle 20_30"},
      {"Pumps", "html\\content1.html", "Pumps/html/content1.html"},
      {"", "index.html", "index.html"},
      {"/tmp", "", "/tmp/"},
      {"/", "top", "/top"},
  };
  for (const mergeCaseS& c : cases) {
    EXPECT_EQ(PPathName::MergeDirAndFile(c.folder, c.name, false), c.merged) << c.folder << " + " << c.name;
    // The third argument makes no difference to these cases.
    EXPECT_EQ(PPathName::MergeDirAndFile(c.folder, c.name, true), c.merged) << c.folder << " + " << c.name;
  }
}

struct partsCaseS {
  const char* path;
  const char* folder;           // GetDirectoryFromPath(path, 1)
  const char* folderSeparated;  // GetDirectoryFromPath(path, 0)
  const char* name;
  const char* extension;
};

TEST(PPathName, FolderNameAndExtensionOfAPath) {
  // With 1 the folder comes without its closing slash, with 0 it keeps it. The root is the slash
  // itself and stays / both ways, and a path without a folder gives an empty text both ways. The
  // extension comes without its dot, in the case it was written.
  const partsCaseS cases[] = {
      {"/exports/r.zip", "/exports", "/exports/", "r.zip", "zip"},
      {"C:\\exp\\12_Pumps", "C:/exp", "C:/exp/", "12_Pumps", ""},
      {"a/b.tar.gz", "a", "a/", "b.tar.gz", "gz"},
      {"a/.profile", "a", "a/", ".profile", ""},
      {"dir.d/name", "dir.d", "dir.d/", "name", ""},
      {"/top.PNG", "/", "/", "top.PNG", "PNG"},
      {"plain.jpg", "", "", "plain.jpg", "jpg"},
      {"a/b/", "a/b", "a/b/", "", ""},
  };
  for (const partsCaseS& c : cases) {
    EXPECT_EQ(PPathName::GetDirectoryFromPath(c.path, 1), c.folder) << c.path;
    EXPECT_EQ(PPathName::GetDirectoryFromPath(c.path, 0), c.folderSeparated) << c.path;
    EXPECT_EQ(PPathName::GetFilenameFromPath(c.path), c.name) << c.path;
    EXPECT_EQ(PPathName(c.path).GetExtension(), c.extension) << c.path;
  }
}

void writeText(const std::string& path, const std::string& text) {
  // The stream closes on return, so the text is in the file before a test uses it.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class PPathNameCopy : public ::testing::Test {
 protected:
  // The mode is set explicitly, so that it does not depend on the umask and a copy can be checked
  // for 0640.
  void SetUp() override {
    folder_ = freshTestFolder("copy");
    source_ = folder_ + "/source.png";
    writeText(source_, "new picture");
    (void)::chmod(source_.c_str(), 0640);
  }
  std::string folder_;
  std::string source_;
};

TEST_F(PPathNameCopy, ReplacesAFileAndALinkButNeverWritesThroughTheLink) {
  const std::string file = folder_ + "/file.png";
  const std::string target = folder_ + "/target.png";
  const std::string link = folder_ + "/link.png";
  writeText(file, "old picture, longer than the new");
  writeText(target, "the link's target");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

  struct copyCaseS {
    std::string destination;
    int failIfExists;
    bool copied;
    std::string text;
  };
  // The cases run in this order on the same files: each refused copy comes before the one that
  // replaces the same destination, so the old content is still there to compare.
  const copyCaseS cases[] = {
      {folder_ + "/new.png", 0, true, "new picture"},
      {file, 1, false, "old picture, longer than the new"},  // kept
      {file, 0, true, "new picture"},
      {link, 1, false, "the link's target"},  // kept, read through the link
      {link, 0, true, "new picture"},
  };
  for (const copyCaseS& c : cases) {
    EXPECT_EQ(PPathName::PCopyFile(c.destination.c_str(), source_.c_str(), c.failIfExists, 1), c.copied)
        << c.destination << " failIfExists " << c.failIfExists;
    EXPECT_EQ(readFileBytes(c.destination), c.text) << c.destination;
  }
  // After the last case the link reads as the new picture whether it was replaced or written
  // through; the file type and the target's content below tell the two apart.
  struct stat info {};
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode)) << "the link itself was replaced";
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the source's permissions";
  EXPECT_EQ(readFileBytes(target), "the link's target");
  // The full list also shows that no temporary file was left behind.
  EXPECT_EQ(folderEntries(folder_),
            (std::vector<std::string>{"file.png", "link.png", "new.png", "source.png", "target.png"}));
}

TEST_F(PPathNameCopy, FailuresLeaveTheDestinationUntouched) {
  const std::string kept = folder_ + "/kept.png";
  writeText(kept, "kept");
  struct failCaseS {
    std::string destination;
    std::string source;
  };
  const failCaseS cases[] = {
      {kept, folder_ + "/missing.png"},  // no source
      {kept, folder_},                   // a folder is no file to copy
      {folder_, source_},                // a folder is no destination
      {folder_ + "/no/such/folder.png", source_},
      {"", source_},
  };
  for (const failCaseS& c : cases)
    EXPECT_FALSE(PPathName::PCopyFile(c.destination.c_str(), c.source.c_str()))
        << c.destination << " <- " << c.source;
  EXPECT_EQ(readFileBytes(kept), "kept");
  // Nothing half written stays, and the missing parent folders were not created.
  EXPECT_EQ(folderEntries(folder_), (std::vector<std::string>{"kept.png", "source.png"}));
}

TEST_F(PPathNameCopy, ExistsForFilesFoldersAndLinkTargets) {
  const std::string dangling = folder_ + "/dangling";
  ASSERT_EQ(::symlink((folder_ + "/nothing").c_str(), dangling.c_str()), 0);
  EXPECT_TRUE(PPathName(source_.c_str()).exists());
  EXPECT_TRUE(PPathName(folder_.c_str()).exists());
  // The link itself is there, but exists follows it to a target that is not.
  EXPECT_FALSE(PPathName(dangling.c_str()).exists());
  EXPECT_FALSE(PPathName("").exists());
}

}  // namespace
