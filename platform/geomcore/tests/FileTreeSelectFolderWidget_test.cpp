// The catalog tree widget and the group of tree views over the sample catalog, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <cstdlib>
#include <functional>

#include "geomcore/FileTreeGroup.h"
#include "geomcore/FileTreeSelectFolderWidget.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"

namespace {

// The path is asked for as a display value, not through a getter of the node. The items keep the
// order of the selection, which the tests compare.
QStringList pathsOf(const QList<PRefPtr<IndexTreeDisplayItemI>>& items) {
  QStringList paths;
  for (const auto& item : items)
    paths << item->getValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(33, 1))).toString();
  return paths;
}

// Every entry of the view, expanded all the way down, as "indented name" lines.
QStringList listing(QTreeView& view) {
  view.expandAll();
  QStringList lines;
  // A std::function lets the lambda call itself. An entry is expanded before its children are
  // counted, so rows that appear on expansion are listed too, and the depth adds two blanks per
  // level.
  std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
    for (int row = 0; row < view.model()->rowCount(parent); ++row) {
      const QModelIndex index = view.model()->index(row, 0, parent);
      view.expand(index);
      lines << QString(depth * 2, ' ') + index.data().toString();
      walk(index, depth + 1);
    }
  };
  walk(QModelIndex(), 0);
  return lines;
}

// The fixture is named before the instance is asked for. The widgets of these tests share this one
// index, so they must not change it.
IndexTreeC* sampleIndex() {
  geomcoreSetCatalogFixture(QUIL_SOURCE_DIR "/samples/catalog/small.catalog");
  return IndexTreeC::instance();
}

TEST(FileTreeSelectFolderWidget, ChosenPathsComeBackAsItemsWithTheirTreePaths) {
  const struct {
    QStringList given;
    QStringList chosen;
  } cases[] = {
      {{"cat/Eigenteile/Bleche", "cat/Normteile/Schrauben/DIN912-M8"},
       {"cat/Normteile/Schrauben/DIN912-M8", "cat/Eigenteile/Bleche"}},
      // Paths below the catalog; a hidden project and an unknown path are passed over.
      {{"Muttern", "Schrauben/DIN933-M10", "Schrauben/none"}, {"cat/Normteile/Muttern"}},
      {{}, {}},
  };
  QTreeView view;
  auto* tree = new FileTreeSelectFolderWidget(&view);
  tree->setMultiSelection(true);
  tree->colorizeIcons(true);
  tree->setIndexTree(sampleIndex());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.join(",").toStdString());
    // A new selection replaces the one of the case before, so the empty list also clears it. Items
    // come back in the order of the tree, not of the request: Normteile stands before Eigenteile
    // although the first case gives them the other way round.
    tree->setSelection(c.given);
    EXPECT_EQ(pathsOf(tree->getSelection()), c.chosen);
  }
  // One at a time: the last path wins.
  tree->setMultiSelection(false);
  tree->setSelection({"cat/Normteile/Muttern", "cat/Eigenteile"});
  EXPECT_EQ(pathsOf(tree->getSelection()), QStringList({"cat/Eigenteile"}));
}

TEST(FileTreeSelectFolderWidget, TheKindFilterListsGroupsAndCatalogsWithoutProjects) {
  QTreeView view;
  auto* tree = new FileTreeSelectFolderWidget(&view);
  // The filter words do not line up with the node kinds by name. This one lists catalogs such as
  // Normteile but not the category Antriebe, while ROOT|GROUP|CATALOG in the next test lists
  // folders such as Schrauben as well.
  tree->setFilterRegExp(47, "CATEGORY|GROUP|CLASS", Qt::CaseSensitive, QRegExp::RegExp, false);
  tree->fastChildDetection(false);
  tree->setIndexTree(sampleIndex());
  // The root is not shown unless asked for, so the top entries are its children and "cat" is
  // missing.
  EXPECT_EQ(listing(view), QStringList({"Normteile", "Hersteller", "  Acme", "Eigenteile"}));
  for (int row = 0; row < view.model()->rowCount(); ++row) {
    const QModelIndex index = view.model()->index(row, 0);
    // Without fast detection only an entry with listed children shows an expander.
    EXPECT_EQ(view.model()->hasChildren(index), index.data().toString() == "Hersteller") << row;
  }
  // Unfiltered, the projects are there (the hidden one not).
  QTreeView all;
  (new FileTreeSelectFolderWidget(&all))->setIndexTree(sampleIndex());
  const QStringList lines = listing(all);
  // Four blanks stand for depth 2, below Normteile and Schrauben. The hidden DIN933-M10 is looked
  // for at the same depth, since it lies in the same folder.
  EXPECT_TRUE(lines.contains("    DIN912-M6"));
  EXPECT_FALSE(lines.contains("    DIN933-M10"));
}

TEST(FileTreeSelectFolderWidget, TheRootShownIsTheOneTopEntryAndCanBeChosen) {
  QTreeView view;
  auto* tree = new FileTreeSelectFolderWidget(&view);
  tree->setMultiSelection(true);
  // With the root as an entry the other entries move one level down, and "cat" itself can be
  // selected.
  tree->showRoot(true);
  tree->setFilterRegExp(47, "ROOT|GROUP|CATALOG", Qt::CaseSensitive, QRegExp::RegExp, false);
  tree->setIndexTree(sampleIndex());
  EXPECT_EQ(listing(view),
            QStringList({"cat", "  Normteile", "    Schrauben", "    Muttern", "    Scheiben", "  Hersteller",
                         "    Acme", "      Antriebe", "  Eigenteile", "    Bleche", "    Wellen"}));
  const struct {
    QStringList given;
    QStringList chosen;
  } cases[] = {
      {{"cat"}, {"cat"}},
      {{"cat/Hersteller/Acme", "cat"}, {"cat", "cat/Hersteller/Acme"}},
      {{"Muttern", "cat/Normteile/Muttern/DIN934-M6"}, {"cat/Normteile/Muttern"}},  // a folder lists none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.join(",").toStdString());
    // The root stands first in the tree, so it comes back before Acme although the second case
    // names it last. The project of the third case has no row under this filter and is passed
    // over.
    tree->setSelection(c.given);
    EXPECT_EQ(pathsOf(tree->getSelection()), c.chosen);
  }
}

TEST(FileTreeGroup, SelectsOnEveryViewAndJournalsThePaths) {
  QTreeView first;
  QTreeView second;
  auto* one = new FileTreeSelectFolderWidget(&first);
  auto* other = new FileTreeSelectFolderWidget(&second);
  one->setIndexTree(sampleIndex());
  other->setIndexTree(sampleIndex());
  FileTreeGroup group;
  group.addTreeView(one);
  group.addTreeView(other);
  (void)FileTreeGroup::takeSelections();
  IndexTreeNodeC* node = sampleIndex()->findNode("cat/Hersteller/Acme");
  ASSERT_NE(node, nullptr);
  // One call reaches both views but writes a single path to the journal.
  group.SelectNodeOnAllTreeViews(IndexTreeDisplayItemC::createFromNode(node));
  // A null item adds an empty path to the journal and leaves the selection of the views alone, as
  // the loop below shows.
  group.SelectNodeOnAllTreeViews(PRefPtr<IndexTreeDisplayItemI>());
  EXPECT_EQ(FileTreeGroup::takeSelections(), QStringList({"cat/Hersteller/Acme", ""}));
  for (FileTreeSelectFolderWidget* view : {one, other}) {
    // Both views must hold the item, although it was made from the index and not taken from either
    // of them.
    EXPECT_EQ(pathsOf(view->getSelection()), QStringList({"cat/Hersteller/Acme"}));
  }
}

}  // namespace

// The tests create widgets, which need a QApplication to exist first, so this main replaces the
// one of GoogleTest. Qt takes its own arguments out of argc and argv before GoogleTest reads the
// rest.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
