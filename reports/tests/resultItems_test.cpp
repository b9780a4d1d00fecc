// The report's own result items: result lines with their sources, the display mark and the root
// item whose child list is held to a window of its lines.
#include <gtest/gtest.h>

#include <QStringList>
#include <thread>
#include <vector>

#include "items/IndexTreeDisplayItemChildrenRangeC.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/displayKeys.h"
#include "reportTestSupport.h"

namespace {

// Builds small trees of result items in memory and compares the names in the lists they answer.
// rootOf fills a root with numbered lines, namesOf turns an answered list into names, and
// lineNames gives the names expected, so a window is checked by comparing two string lists. Where
// it matters whether a list was kept or built anew, the tests compare list pointers instead. The
// last tests leave the root aside and look at single lines, their display mark and their sources.
class resultItemsTest : public reportHostTest {};

// A custom item named by its value 2.
PRefPtr<IndexTreeDisplayItemI> namedItem(const QString& name) {
  PRefPtr<IndexTreeDisplayItemI> item(new IndexTreeDisplayItemCustomC());
  item->setValue(displayIndex(2), QVariant(name));
  return item;
}

QString lineName(int n) { return QString("L%1").arg(n); }

// A root of the given number of lines L0, L1, ...
PRefPtr<IndexTreeDisplayItemChildrenRangeC> rootOf(int lines, bool keepList = true) {
  // The range 0, 0 stands for no limit, so a new root answers each line added to it. keepList
  // decides whether a window, once built, is handed out again.
  PRefPtr<IndexTreeDisplayItemChildrenRangeC> root(new IndexTreeDisplayItemChildrenRangeC(0, 0, keepList));
  for (int n = 0; n < lines; ++n) root->addChild(namedItem(lineName(n)));
  return root;
}

// A null list gives no names, just like an empty one, so tests that care about the difference
// assert the pointer first. A null entry shows up as "<null>" instead of crashing the test.
QStringList namesOf(const PRefPtr<IndexTreeDisplayItemListC>& list) {
  QStringList names;
  for (int i = 0; list && i < list->count(); ++i)
    names << (list->getItem(i) ? list->getItem(i)->getName().toQString() : QStringLiteral("<null>"));
  return names;
}

// The end is not included: lineNames(20, 25) gives L20 to L24. Equal bounds give no names, so 0, 0
// means nothing here, whereas as a window it means all lines.
QStringList lineNames(int from, int to) {
  QStringList names;
  for (int n = from; n < to; ++n) names << lineName(n);
  return names;
}

TEST_F(resultItemsTest, TheRootAnswersTheLinesOfItsWindow) {
  const struct {
    int first, end;
    int expectedFrom, expectedTo;
  } cases[] = {
      {10, 20, 10, 20},
      {20, 30, 20, 25},
      {30, 40, 0, 0},
      {25, 26, 0, 0},
      // An end of 0 stands for every line from the first on.
      {0, 0, 0, 25},
      {5, 0, 5, 25},
      // A window that starts before the first line starts at it.
      {-3, 2, 0, 2},
  };
  // One root serves all the cases, so each setRange also has to replace the window kept from the
  // case before. With 25 lines the last is L24: the window 20 to 30 is cut to five lines, and 25
  // to 26 is empty but not null.
  const PRefPtr<IndexTreeDisplayItemChildrenRangeC> root = rootOf(25);
  for (const auto& c : cases) {
    root->setRange(c.first, c.end);
    const PRefPtr<IndexTreeDisplayItemListC> window = root->getChildList(IndexTreeDisplayItemI::childsAll);
    ASSERT_TRUE(window) << c.first << ", " << c.end;
    EXPECT_EQ(namesOf(window), lineNames(c.expectedFrom, c.expectedTo)) << c.first << ", " << c.end;
    // Whatever the window: every line.
    EXPECT_EQ(namesOf(root->getAllChildren()), lineNames(0, 25));
    EXPECT_EQ(root->countAllChildren(), 25);
  }
}

TEST_F(resultItemsTest, ANewRootAnswersAllItsLines) {
  EXPECT_EQ(namesOf(rootOf(25)->getChildList(IndexTreeDisplayItemI::childsAll)), lineNames(0, 25));
  const PRefPtr<IndexTreeDisplayItemChildrenRangeC> empty = rootOf(0);
  // A root without lines answers an empty list, not null.
  ASSERT_TRUE(empty->getChildList(IndexTreeDisplayItemI::childsAll));
  EXPECT_EQ(empty->getChildList(IndexTreeDisplayItemI::childsAll)->count(), 0);
  EXPECT_EQ(empty->countAllChildren(), 0);
}

TEST_F(resultItemsTest, AKeptWindowIsBuiltAnewOnlyAfterResetOrSetRange) {
  const struct {
    const char* between;
    void (*drop)(IndexTreeDisplayItemChildrenRangeC&);
    bool sameList;
  } cases[] = {
      {"nothing", [](IndexTreeDisplayItemChildrenRangeC&) {}, true},
      {"reset", [](IndexTreeDisplayItemChildrenRangeC& root) { root.reset(); }, false},
      {"setRange", [](IndexTreeDisplayItemChildrenRangeC& root) { root.setRange(0, 10); }, false},
  };
  for (const auto& c : cases) {
    const PRefPtr<IndexTreeDisplayItemChildrenRangeC> root = rootOf(25);
    const PRefPtr<IndexTreeDisplayItemListC> first = root->getChildList(IndexTreeDisplayItemI::childsAll);
    c.drop(*root);
    const PRefPtr<IndexTreeDisplayItemListC> second = root->getChildList(IndexTreeDisplayItemI::childsAll);
    // Comparing addresses is sound because first still holds its list. Had that been released, a
    // new list could have been given the same address.
    EXPECT_EQ(first.data() == second.data(), c.sameList) << c.between;
  }
  // Without the keep-list flag every call builds a list of its own.
  const PRefPtr<IndexTreeDisplayItemChildrenRangeC> unkept = rootOf(3, false);
  // Both temporary lists live until the end of the statement, so their addresses cannot coincide
  // by reuse.
  EXPECT_NE(unkept->getChildList(IndexTreeDisplayItemI::childsAll).data(),
            unkept->getChildList(IndexTreeDisplayItemI::childsAll).data());
}

TEST_F(resultItemsTest, TheFirstVisibilityAfterADropDecidesTheKeptWindow) {
  const PRefPtr<IndexTreeDisplayItemChildrenRangeC> root = rootOf(4);
  // The flag is set on the item itself, which the root shares with the windows it builds.
  root->getAllChildren()->getItem(1)->setVisibleFlag(IndexTreeDisplayItemI::flagInvisible);
  const QStringList visible = {lineName(0), lineName(2), lineName(3)};
  EXPECT_EQ(namesOf(root->getChildList(IndexTreeDisplayItemI::childsVisibleOnly)), visible);
  // Asks for all lines but gets the list kept from the call before, without L1. Only reset() lets
  // the visibility asked for count again.
  EXPECT_EQ(namesOf(root->getChildList(IndexTreeDisplayItemI::childsAll)), visible);
  root->reset();
  EXPECT_EQ(namesOf(root->getChildList(IndexTreeDisplayItemI::childsAll)), lineNames(0, 4));
  // getAllChildren takes every line, hidden ones too.
  EXPECT_EQ(root->countAllChildren(), 4);
}

TEST_F(resultItemsTest, TheDisplayMarkIsSetOnlyWhenAsked) {
  const struct {
    bool mark;
    QVariant expected;
  } cases[] = {{false, QVariant()}, {true, QVariant(1)}};
  for (const auto& c : cases) {
    const PRefPtr<IndexTreeDisplayItemI> line(new IndexTreeDisplayItemCustomSourcesC());
    setDisplayMark(line.data(), c.mark);
    const QVariant shown = line->getDisplayValue(displayIndex(displayKeys::mark));
    EXPECT_EQ(shown, c.expected) << c.mark;
    // QVariant may convert when it compares, so equal values alone would not prove that the mark
    // is an int.
    EXPECT_EQ(shown.type(), c.expected.type()) << c.mark;
  }
}

TEST_F(resultItemsTest, SourcesAreOneListApartFromTheChildren) {
  const PRefPtr<IndexTreeDisplayItemCustomSourcesC> line(new IndexTreeDisplayItemCustomSourcesC());
  const PRefPtr<IndexTreeDisplayItemListC> first = line->getSources();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->count(), 0);
  // The list is made once and then shared, so the sources added below appear in first as well.
  EXPECT_EQ(line->getSources().data(), first.data());

  line->addSource(namedItem("Quelle"));
  line->addChild(namedItem("Treffer"));
  EXPECT_EQ(line->getSources().data(), first.data());
  EXPECT_EQ(namesOf(first), QStringList({"Quelle"}));
  EXPECT_EQ(namesOf(line->getChildList(IndexTreeDisplayItemI::childsAll)), QStringList({"Treffer"}));

  // A source added first makes the list as well.
  const PRefPtr<IndexTreeDisplayItemCustomSourcesC> other(new IndexTreeDisplayItemCustomSourcesC());
  other->addSource(namedItem("A"));
  EXPECT_EQ(namesOf(other->getSources()), QStringList({"A"}));
  // A source does not count as a child.
  EXPECT_FALSE(other->hasChilds());
}

TEST_F(resultItemsTest, SourcesAddedFromSeveralThreadsAllArrive) {
  const PRefPtr<IndexTreeDisplayItemCustomSourcesC> line(new IndexTreeDisplayItemCustomSourcesC());
  constexpr int threads = 4, each = 500;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&line] {
      for (int n = 0; n < each; ++n)
        line->addSource(PRefPtr<IndexTreeDisplayItemI>(new IndexTreeDisplayItemCustomC()));
    });
  // The count is read only after all the threads have ended. Each thread creates its own items, so
  // the line is the one object they share, and a lost addition would leave fewer than 4 * 500 =
  // 2000 sources.
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(line->getSources()->count(), threads * each);
}

}  // namespace
