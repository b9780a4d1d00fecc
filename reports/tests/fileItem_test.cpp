// File results: the names a file item answers, its preview drawn once into the preview
// generator's private folder and deleted with the item, and the folder's own life.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "items/IndexTreeDisplayItemFileC.h"
#include "items/PreviewGeneratorManagerC.h"
#include "items/displayKeys.h"
#include "reportTestSupport.h"

namespace {

const PRefPtr<DisplayIndexC> previewIndex = displayIndex(18, 1);

class fileItemTest : public reportHostTest {
 protected:
  void SetUp() override {
    reportHostTest::SetUp();
    ASSERT_TRUE(files_.isValid());
  }
  void TearDown() override {
    PreviewGeneratorManagerC::releaseInstance();
    reportHostTest::TearDown();
  }

  // A copy of the sample mesh under the name (in a sub-folder when the name has one).
  QString part(const QString& name) {
    const QString path = files_.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(QString(QUIL_SOURCE_DIR) + "/samples/catalog/parts/B-001.stl", path));
    return path;
  }
  QString textFile(const QString& name, const QByteArray& content) {
    QFile file(files_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return file.fileName();
  }

  QTemporaryDir files_;
};

QString preview(const PRefPtr<IndexTreeDisplayItemI>& item) {
  return item->getValue(previewIndex).toString();
}

// What ImageMagick's identify reads in a file: "PNG 64x64", or "" when it reads nothing.
QString identify(const QString& path) {
  QProcess process;
  process.start("identify", {"-format", "%m %wx%h", path});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return QString();
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

unsigned modeOf(const QString& path) {
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777u : 0u;
}

TEST_F(fileItemTest, AnswersTheNamesOfItsFile) {
  const struct {
    const char* name;
    const char* withoutExtension;
  } cases[] = {{"bracket.old.stp", "bracket.old"}, {"README", "README"}, {"sub/welle.stl", "welle"}};
  for (const auto& c : cases) {
    const QString path = files_.filePath(c.name);
    const QFileInfo file(path);
    const PRefPtr<IndexTreeDisplayItemI> item(new IndexTreeDisplayItemFileC(path));
    EXPECT_EQ(item->getValue(displayIndex(4)).toString(), c.withoutExtension) << c.name;
    EXPECT_EQ(item->getValue(displayIndex(65)).toString(), file.fileName()) << c.name;
    EXPECT_EQ(item->getValue(displayIndex(2)).toString(), file.fileName()) << c.name;
    EXPECT_EQ(item->getValue(displayIndex(64)).toString(), QDir::toNativeSeparators(file.path())) << c.name;
    // The texts a stored result keeps are the folder and the name, which give the path again.
    EXPECT_EQ(item->getClassificationName().toQString() + "/" + item->getClassId().toQString(), path)
        << c.name;
    EXPECT_EQ(item->getName().toQString(), file.fileName()) << c.name;
    const QVariant mark = item->getDisplayValue(displayIndex(displayKeys::mark));
    EXPECT_EQ(mark, QVariant(2)) << c.name;
    EXPECT_EQ(mark.type(), QVariant::Int) << c.name;
  }
}

TEST_F(fileItemTest, OtherKeysAreTheCustomItemsValues) {
  const PRefPtr<IndexTreeDisplayItemI> item(new IndexTreeDisplayItemFileC(files_.filePath("a.stp")));
  const struct {
    PRefPtr<DisplayIndexC> index;
    const char* value;
  } cases[] = {{displayIndex(18, 2), "icon"}, {displayIndex(18), "eins"}, {displayIndex(7), "sieben"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(item->getValue(c.index).isValid()) << c.value;
    item->setValue(c.index, QVariant(c.value));
    EXPECT_EQ(item->getValue(c.index).toString(), c.value);
  }
  // Its own names come first.
  item->setValue(displayIndex(65), QVariant("anders"));
  EXPECT_EQ(item->getValue(displayIndex(65)).toString(), "a.stp");
  EXPECT_FALSE(item->getValue(PRefPtr<DisplayIndexC>()).isValid());
}

TEST_F(fileItemTest, DrawsOnePreviewOnceIntoAPrivateFolderAndDeletesItWithTheItem) {
  PRefPtr<IndexTreeDisplayItemI> item(new IndexTreeDisplayItemFileC(part("bracket.old.stp")));
  const QString drawn = preview(item);
  ASSERT_FALSE(drawn.isEmpty());
  EXPECT_EQ(identify(drawn), "PNG 64x64");
  const QFileInfo file(drawn);
  EXPECT_TRUE(file.fileName().startsWith("bracket.old")) << drawn.toStdString();
  // A folder of its own below the temporary folder, open to its owner only.
  EXPECT_NE(file.absolutePath(), QDir(QDir::tempPath()).absolutePath());
  EXPECT_EQ(QFileInfo(file.absolutePath()).absolutePath(), QDir(QDir::tempPath()).absolutePath());
  EXPECT_EQ(modeOf(file.absolutePath()), 0700u);

  // The second request takes the kept picture: nothing is drawn again.
  EXPECT_EQ(preview(item), drawn);
  EXPECT_EQ(QDir(file.absolutePath()).entryList(QDir::Files), QStringList({file.fileName()}));

  item.reset();
  EXPECT_FALSE(QFile::exists(drawn));
  // An item that drew nothing touches no file when it goes.
  item = PRefPtr<IndexTreeDisplayItemI>(new IndexTreeDisplayItemFileC(part("unused.stp")));
  item.reset();
  EXPECT_TRUE(QFile::exists(files_.filePath("unused.stp")));
}

TEST_F(fileItemTest, AFileThatGivesNoPreviewIsTriedAgainOnTheNextRequest) {
  const QString path = textFile("broken.stp", "solid x\n  facet normal 0 0 1\n");
  const PRefPtr<IndexTreeDisplayItemI> item(new IndexTreeDisplayItemFileC(path));
  EXPECT_EQ(preview(item), "");
  EXPECT_EQ(preview(item), "");
  part("broken.stp");
  const QString drawn = preview(item);
  EXPECT_EQ(identify(drawn), "PNG 64x64");
  const PRefPtr<IndexTreeDisplayItemI> missing(new IndexTreeDisplayItemFileC(files_.filePath("missing.stp")));
  EXPECT_EQ(preview(missing), "");
}

TEST_F(fileItemTest, FilesOfOneNameKeepPreviewsOfTheirOwn) {
  PRefPtr<IndexTreeDisplayItemI> first(new IndexTreeDisplayItemFileC(part("a/welle.stp")));
  const PRefPtr<IndexTreeDisplayItemI> second(new IndexTreeDisplayItemFileC(part("b/welle.stp")));
  const PRefPtr<IndexTreeDisplayItemI> same(new IndexTreeDisplayItemFileC(files_.filePath("b/welle.stp")));
  const QString a = preview(first), b = preview(second), c = preview(same);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  first.reset();
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_EQ(identify(b), "PNG 64x64");
  EXPECT_EQ(identify(c), "PNG 64x64");
}

TEST_F(fileItemTest, APreviewLeavesFilesOfTheSharedTemporaryFolderAlone) {
  // What another process may have put into the temporary folder under the name the preview of
  // such a file would have had there.
  const QString base = "report-part-" + QFileInfo(files_.path()).fileName();
  QFile foreign(QDir(QDir::tempPath()).filePath(base + "_0.png"));
  ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
  foreign.write("fremd");
  foreign.close();
  PRefPtr<IndexTreeDisplayItemI> item(new IndexTreeDisplayItemFileC(part(base + ".stp")));
  EXPECT_FALSE(preview(item).isEmpty());
  item.reset();
  ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
  EXPECT_EQ(foreign.readAll(), "fremd");
  foreign.close();
  foreign.remove();
}

TEST_F(fileItemTest, TheManagerIsOneUntilReleasedAndTakesItsFolderWithIt) {
  PRefPtr<PreviewGeneratorManagerC> manager = PreviewGeneratorManagerC::instance();
  EXPECT_EQ(PreviewGeneratorManagerC::instance().data(), manager.data());
  ASSERT_TRUE(manager->getGenerator());
  EXPECT_NE(manager->uniqueName("x").toQString(), manager->uniqueName("x").toQString());

  const PRefPtr<IndexTreeDisplayItemI> item(new IndexTreeDisplayItemFileC(part("welle.stp")));
  const QString drawn = preview(item);
  const QString folder = QFileInfo(drawn).absolutePath();
  ASSERT_TRUE(QFileInfo(folder).isDir());
  PreviewGeneratorManagerC::releaseInstance();
  // The holder lets go; the manager stays while it is held.
  EXPECT_TRUE(QFileInfo(folder).isDir());
  const PRefPtr<PreviewGeneratorManagerC> next = PreviewGeneratorManagerC::instance();
  EXPECT_NE(next.data(), manager.data());
  PreviewGeneratorManagerC::releaseInstance();
  manager.reset();
  // Gone with its last reference, with the preview still in it.
  EXPECT_FALSE(QFileInfo(folder).exists());
  // The item whose preview went with the folder goes without complaint.
}

}  // namespace
