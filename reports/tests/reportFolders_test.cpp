// The folder utilities: copying a tree without overwriting, removing and emptying a tree without
// following links out of it, and UTF-8 pages with one byte-order mark.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include "manager/reportFolders.h"

namespace {

const QByteArray byteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(content), content.size());
}

// Every entry below the folder with its content ("name/" for a folder, "name -> target" for a
// link), sorted, one a line; links are not followed.
std::string treeOf(const QString& folder) {
  QStringList entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    const QString name = QDir(folder).relativeFilePath(path);
    if (info.isSymLink())
      entries << name + " -> " + info.symLinkTarget();
    else if (info.isDir())
      entries << name + "/";
    else
      entries << name + " = " + QString::fromUtf8(contentOf(path));
  }
  entries.sort();
  return entries.join('\n').toStdString();
}

class reportFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(root_.isValid()); }
  QString at(const QString& name) const { return root_.filePath(name); }
  // A small tree: files at the top, a hidden one, and two levels of folders.
  void makeSource() {
    writeFile(at("source/a.txt"), "a");
    writeFile(at("source/.hidden"), "h");
    writeFile(at("source/sub/b.txt"), "b");
    writeFile(at("source/sub/deeper/c.txt"), "c");
  }
  QTemporaryDir root_;
};

TEST_F(reportFoldersTest, CopiesATreeIntoANewOrAnEmptyTarget) {
  makeSource();
  ASSERT_TRUE(QDir().mkdir(at("empty")));
  const std::string source = treeOf(at("source"));
  // Hidden files are not copied: the copy lists files only.
  ASSERT_TRUE(QFile::remove(at("source/.hidden")));
  const std::string expected = treeOf(at("source"));
  writeFile(at("source/.hidden"), "h");
  EXPECT_TRUE(copyDirectoryRecursive(at("source"), at("new")));
  EXPECT_EQ(treeOf(at("new")), expected);
  EXPECT_TRUE(copyDirectory(QDir(at("source")), at("empty")));
  EXPECT_EQ(treeOf(at("empty")), expected);
  EXPECT_EQ(treeOf(at("source")), source) << "the source stays";
}

TEST_F(reportFoldersTest, ACopyFailsOnAMissingSourceOrAFileOfTheSameNameAndCopiesNoFolderThen) {
  makeSource();
  writeFile(at("target/a.txt"), "kept");
  EXPECT_FALSE(copyDirectoryRecursive(at("source"), at("target")));
  EXPECT_EQ(treeOf(at("target")), "a.txt = kept") << "nothing overwritten, no folder copied";
  EXPECT_FALSE(copyDirectoryRecursive(at("missing"), at("other")));
  EXPECT_FALSE(QFileInfo::exists(at("other")));
}

TEST_F(reportFoldersTest, RemovesTreesWithHiddenFilesAndTreatsAMissingFolderAsRemoved) {
  makeSource();
  EXPECT_TRUE(removeDirectoryRecursive(at("missing"), true));
  EXPECT_TRUE(removeDirectory(QDir(at("source"))));
  EXPECT_FALSE(QFileInfo::exists(at("source")));
}

TEST_F(reportFoldersTest, ClearingKeepsTheFolderAndRemovesEverythingInIt) {
  makeSource();
  EXPECT_TRUE(clearDirectory(QDir(at("source"))));
  EXPECT_TRUE(QFileInfo(at("source")).isDir());
  EXPECT_EQ(treeOf(at("source")), "");
}

TEST_F(reportFoldersTest, LinksInsideTheTreeAreRemovedThemselvesAndTheirTargetsStay) {
  writeFile(at("outside/keep.txt"), "keep");
  writeFile(at("outside/sub/deep.txt"), "deep");
  const std::string outside = treeOf(at("outside"));
  writeFile(at("report/index.html"), "page");
  ASSERT_TRUE(QDir().mkpath(at("report/html")));
  ASSERT_TRUE(QFile::link(at("outside"), at("report/folderLink")));
  ASSERT_TRUE(QFile::link(at("outside/keep.txt"), at("report/html/fileLink")));
  ASSERT_TRUE(QFile::link(at("nowhere"), at("report/dangling")));
  EXPECT_TRUE(removeDirectory(QDir(at("report"))));
  EXPECT_FALSE(QFileInfo::exists(at("report")));
  EXPECT_EQ(treeOf(at("outside")), outside);

  // A link named as the folder to remove goes itself; to empty it empties what it names.
  ASSERT_TRUE(QFile::link(at("outside"), at("link")));
  EXPECT_TRUE(removeDirectoryRecursive(at("link"), true));
  EXPECT_FALSE(QFileInfo(at("link")).isSymLink());
  EXPECT_EQ(treeOf(at("outside")), outside);
}

// A removal that fails, for the superuser too: a chain of folders whose deepest file lies beyond
// the longest path the system takes (ENAMETOOLONG), so that it cannot be removed by its path.
TEST_F(reportFoldersTest, ARemovalThatFailsAnswersFalseAndLeavesTheRest) {
  writeFile(at("tree/z.txt"), "z");
  ASSERT_TRUE(QDir().mkpath(at("tree/deep")));
  const std::string name(200, 'd');
  const int depth = PATH_MAX / int(name.size()) + 2;
  int folder = ::open(QFile::encodeName(at("tree/deep")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  for (int level = 0; level < depth; ++level) {
    ASSERT_EQ(::mkdirat(folder, name.c_str(), 0755), 0) << level;
    const int below = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(folder);
    folder = below;
    ASSERT_GE(folder, 0) << level;
  }
  const int file = ::openat(folder, "file.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(file, 0);
  ::close(file);
  ::close(folder);

  EXPECT_FALSE(removeDirectory(QDir(at("tree"))));
  EXPECT_TRUE(QFileInfo::exists(at("tree/deep/" + QString::fromStdString(name))));
  EXPECT_TRUE(QFileInfo::exists(at("tree/z.txt"))) << "folders first: the first failure stops the removal";

  // The chain goes through descriptors, from the bottom up.
  std::function<void(int, int)> removeBelow = [&](int parent, int left) {
    const int below = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(below, 0);
    if (left > 1) removeBelow(below, left - 1);
    (void)::unlinkat(below, "file.txt", 0);
    ::close(below);
    ASSERT_EQ(::unlinkat(parent, name.c_str(), AT_REMOVEDIR), 0);
  };
  const int top = ::open(QFile::encodeName(at("tree/deep")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(top, 0);
  removeBelow(top, depth);
  ::close(top);
  EXPECT_TRUE(removeDirectory(QDir(at("tree"))));
}

TEST_F(reportFoldersTest, PagesAreUtf8WithOneByteOrderMarkAtTheStart) {
  const QString first = QString::fromUtf8("<p>Größe 20 € </p>\n");
  const QString second = QString::fromUtf8("<p>第二页</p>\n");
  const struct {
    const char* file;
    bool appendFirst;
    bool appendSecond;
    QByteArray expected;
  } cases[] = {
      {"replaced.html", false, false, byteOrderMark + second.toUtf8()},
      {"appended.html", false, true, byteOrderMark + first.toUtf8() + second.toUtf8()},
      {"appendedTwice.html", true, true, byteOrderMark + first.toUtf8() + second.toUtf8()},
      {"replacedAfterAppend.html", true, false, byteOrderMark + second.toUtf8()},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(writeUtf8TextFile(at(c.file), first, c.appendFirst));
    EXPECT_TRUE(writeUtf8TextFile(at(c.file), second, c.appendSecond));
    EXPECT_EQ(contentOf(at(c.file)), c.expected) << c.file;
  }
  // A file that cannot be opened is left alone, and the write answers false.
  ASSERT_TRUE(QDir().mkdir(at("folder.html")));
  EXPECT_FALSE(writeUtf8TextFile(at("folder.html"), first, false));
  EXPECT_TRUE(QFileInfo(at("folder.html")).isDir());
  EXPECT_FALSE(writeUtf8TextFile(at("missing/page.html"), first, true));
  EXPECT_FALSE(QFileInfo::exists(at("missing")));
  EXPECT_TRUE(writeUtf8TextFile(at("replaced.html"), first, false));
}

}  // namespace
