// The item iteration strategies of the make-or-buy search, one table of cases: a single project
// line, the files of a temporary folder (with a sub-folder, a hidden file and a symbolic link),
// the visible projects below a node of the search catalog, and the sample lines of its projects,
// also in a catalog without a geometric index. Each case walks its strategy to the end and once
// more.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "items/IndexTreeDisplayItemFileC.h"
#include "search/FileSystemIteratorStrategy.h"
#include "search/IndexTreeIteratorStrategy.h"
#include "search/ProjectLineIteratorStrategy.h"
#include "search/SingleProjectLineStrategy.h"
#include "searchTestSupport.h"

namespace {

using namespace searchTests;
using strategyP = std::unique_ptr<ItemIteratorStrategyI>;

// A temporary folder: a.stp and b.stp, sub/c.stp, the hidden .d.stp and the link e.stp to a.stp.
class filesC {
 public:
  filesC() {
    EXPECT_TRUE(folder_.isValid());
    EXPECT_TRUE(QDir(folder_.path()).mkdir("sub"));
    for (const char* name : {"a.stp", "b.stp", "sub/c.stp", ".d.stp"}) {
      QFile file(path(name));
      EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    }
    EXPECT_TRUE(QFile::link(path("a.stp"), path("e.stp")));
  }
  QString path(const QString& name) const { return folder_.path() + "/" + name; }
  QString relative(const QString& path) const { return QDir(folder_.path()).relativeFilePath(path); }

 private:
  QTemporaryDir folder_;
};

// What a case's strategy is made of.
struct makeS {
  const filesC& files;
  PRefPtr<IndexTreeNodeC> node(const char* treePath) const { return *treePath ? nodeOf(treePath) : nullptr; }
};

struct strategyCaseS {
  const char* name;
  const char* catalog;  // of the data folder
  std::function<strategyP(const makeS&)> make;
  // Each item: its description, " @ " and its path (below the data folder, or for a file below
  // the temporary folder).
  QStringList items;
  bool anyOrder = false;  // the file system's order
};

const QSet<PString> formAlgorithms{PString("contour"), PString("holes")};

class itemIteratorStrategies : public reportHostTest {
 protected:
  void TearDown() override {
    useCatalog(reportSampleCatalog());
    reportHostTest::TearDown();
  }
};

TEST_F(itemIteratorStrategies, HandOutTheirItemsWithPathsAndNothingAfterTheEnd) {
  const strategyCaseS cases[] = {
      {"single line",
       "search.catalog",
       [](const makeS& m) {
         return strategyP(new SingleProjectLineStrategy(m.node("cat/Eigen/Wellen/W-001"), 7));
       },
       {"cat/Eigen/Wellen/W-001 line 7 @ parts/W-001.stl"}},
      {"single line without node",
       "search.catalog",
       [](const makeS& m) { return strategyP(new SingleProjectLineStrategy(m.node(""), 7)); },
       {}},
      {"files",
       "search.catalog",
       [](const makeS& m) { return strategyP(new FileSystemIteratorStrategy(m.files.path(""), false)); },
       {"file a.stp @ a.stp", "file b.stp @ b.stp"},
       true},
      {"files with sub-folders",
       "search.catalog",
       [](const makeS& m) { return strategyP(new FileSystemIteratorStrategy(m.files.path(""), true)); },
       {"file a.stp @ a.stp", "file b.stp @ b.stp", "file c.stp @ sub/c.stp"},
       true},
      {"missing folder",
       "search.catalog",
       [](const makeS& m) { return strategyP(new FileSystemIteratorStrategy(m.files.path("none"), true)); },
       {}},
      {"index tree",
       "search.catalog",
       [](const makeS& m) {
         return strategyP(new IndexTreeIteratorStrategy(m.node("cat/Eigen/Baum"), false));
       },
       {"cat/Eigen/Baum/Sichtbar @ parts/Sichtbar.stl"}},
      {"index tree recursive",
       "search.catalog",
       [](const makeS& m) {
         return strategyP(new IndexTreeIteratorStrategy(m.node("cat/Eigen/Baum"), true));
       },
       {"cat/Eigen/Baum/Sichtbar @ parts/Sichtbar.stl", "cat/Eigen/Baum/Unter/Tief @ parts/Tief.stl"}},
      {"index tree on an invisible project",
       "search.catalog",
       [](const makeS& m) {
         return strategyP(new IndexTreeIteratorStrategy(m.node("cat/Eigen/Baum/Versteckt"), false));
       },
       {"cat/Eigen/Baum/Versteckt @ parts/Versteckt.stl"}},
      {"index tree without root",
       "search.catalog",
       [](const makeS& m) { return strategyP(new IndexTreeIteratorStrategy(m.node(""), true)); },
       {}},
      {"project lines",
       "search.catalog",
       [](const makeS& m) {
         return strategyP(
             new ProjectLineIteratorStrategy(m.node("cat/Eigen/Wellen/W-001"), formAlgorithms, false));
       },
       {"cat/Eigen/Wellen/W-001 line 1 @ parts/W-001.stl", "cat/Eigen/Wellen/W-001 line 2 @ parts/W-001.stl",
        "cat/Eigen/Wellen/W-001 line 3 @ parts/W-001.stl"}},
      // Parts with their own samples only have no lines; the index finds a project's lines by its
      // class id, so the copy under the first shaft's class id has that shaft's lines.
      {"project lines of a folder",
       "search.catalog",
       [](const makeS& m) {
         return strategyP(new ProjectLineIteratorStrategy(m.node("cat/Eigen"), {PString("mass")}, true));
       },
       {"cat/Eigen/Wellen/W-001 line 4 @ parts/W-001.stl",
        "cat/Eigen/Kopien/W-001-Kopie line 4 @ parts/W-001-Kopie.stl"}},
      {"project lines of every algorithm",
       "search.catalog",
       [](const makeS& m) {
         return strategyP(new ProjectLineIteratorStrategy(m.node("cat/Eigen/Wellen"), {}, false));
       },
       {"cat/Eigen/Wellen/W-001 line 1 @ parts/W-001.stl", "cat/Eigen/Wellen/W-001 line 2 @ parts/W-001.stl",
        "cat/Eigen/Wellen/W-001 line 3 @ parts/W-001.stl",
        "cat/Eigen/Wellen/W-001 line 4 @ parts/W-001.stl"}},
      {"project lines not recursive",
       "search.catalog",
       [](const makeS& m) {
         return strategyP(new ProjectLineIteratorStrategy(m.node("cat/Eigen"), {}, false));
       },
       {}},
      {"project lines of an invisible project",
       "search.catalog",
       [](const makeS& m) {
         return strategyP(new ProjectLineIteratorStrategy(m.node("cat/Eigen/Baum/Versteckt"), {}, false));
       },
       {}},
      {"project lines without root",
       "search.catalog",
       [](const makeS& m) { return strategyP(new ProjectLineIteratorStrategy(m.node(""), {}, true)); },
       {}},
      {"project lines, index not open",
       "search-noindex.catalog",
       [](const makeS& m) {
         return strategyP(
             new ProjectLineIteratorStrategy(m.node("cat/Eigen/Wellen/W-001"), formAlgorithms, false));
       },
       {}},
      {"index tree, index not open",
       "search-noindex.catalog",
       [](const makeS& m) {
         return strategyP(new IndexTreeIteratorStrategy(m.node("cat/Eigen/Wellen"), false));
       },
       {"cat/Eigen/Wellen/W-001 @ parts/W-001.stl"}},
  };
  const filesC files;
  const makeS make{files};
  for (const strategyCaseS& c : cases) {
    SCOPED_TRACE(c.name);
    useCatalog(searchCatalog(c.catalog));
    const strategyP strategy = c.make(make);
    const int count = strategy->count();
    EXPECT_EQ(count, c.items.size());
    QStringList items;
    for (int i = 0; i < count; ++i) {
      QString path;
      const itemP item = strategy->next(path);
      ASSERT_TRUE(item) << i;
      const bool file = dynamic_cast<IndexTreeDisplayItemFileC*>(item.data()) != nullptr;
      EXPECT_EQ(file, !item->getNode()) << i;
      items << describe(item) + " @ " +
                   (file ? files.relative(path) : QDir(dataFolder()).relativeFilePath(path));
    }
    if (c.anyOrder) items.sort();
    EXPECT_EQ(items, c.items);
    for (int after = 0; after < 2; ++after) {
      QString path = "unchanged";
      EXPECT_FALSE(strategy->next(path)) << after;
      EXPECT_EQ(path, "unchanged");
    }
  }
}

// The sample lines of one project are items of their own, all of the project's node.
TEST_F(itemIteratorStrategies, ProjectLineItemsAreDistinctItemsOfOneNode) {
  useCatalog(searchCatalog("search.catalog"));
  ProjectLineIteratorStrategy strategy(nodeOf("cat/Eigen/Wellen/W-001"), formAlgorithms, true);
  ASSERT_EQ(strategy.count(), 3);
  QString path;
  const itemP first = strategy.next(path), second = strategy.next(path);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.data(), second.data());
  EXPECT_EQ(first->getNode(), second->getNode());
  EXPECT_EQ(first->getLineId(), 1);
  EXPECT_EQ(second->getLineId(), 2);
}

}  // namespace
