// Stored results read back: delegates that forward every operation to their target, and the
// factories that make the target of a stored record on first use.
#include <gtest/gtest.h>

#include <QPixmap>
#include <functional>

#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/IndexTreeDisplayItemDelegateFactoryC.h"
#include "items/IndexTreeDisplayItemFileC.h"
#include "items/displayKeys.h"
#include "reportTestSupport.h"

namespace {

using itemI = IndexTreeDisplayItemI;

// The catalog of the delegates' results (data/delegates.catalog) for the test, the sample
// catalog again afterwards.
class delegatesTest : public reportHostTest {
 protected:
  // The base fixture is set up before the catalog is swapped, and TearDown goes the other way
  // round, so the sample catalog is loaded again while the base fixture is still up.
  void SetUp() override {
    reportHostTest::SetUp();
    useCatalog(std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/delegates.catalog");
  }
  void TearDown() override {
    useCatalog(reportSampleCatalog());
    reportHostTest::TearDown();
  }
  // Points the catalog at the file and then reloads it; the path alone changes nothing until the
  // reload. An empty message counts as success. The ASSERT leaves only this helper, which is why
  // it returns void: called from SetUp, a failure keeps the test body from running, but called
  // inside a test the body goes on.
  static void useCatalog(const std::string& path) {
    geomcoreSetCatalogFixture(path.c_str());
    geomcoreReloadCatalog();
    ASSERT_EQ(IndexTreeC::instance()->getMessage(), "") << path;
  }
};

// The defaults describe a result for a whole node: with line id -1 the target is a catalog item,
// with 3 it is a line item. The distance 0.25 has an exact binary form, so the tests may compare
// it for equality.
PRefPtr<IndexTreeDisplayItemDelegateFactoryC> stored(const char* type, const char* classification,
                                                     const char* classId, int lineId = -1, int subLineId = 0,
                                                     double distance = 0.25) {
  return PRefPtr<IndexTreeDisplayItemDelegateFactoryC>(
      new IndexTreeDisplayItemDelegateFactoryC(type, classification, classId, lineId, subLineId, distance));
}

// A missing node gives an empty path, so a comparison with an expected path fails with a message
// instead of crashing on a null pointer.
QString pathOf(const PRefPtr<IndexTreeNodeC>& node) { return node ? node->getBaseTreePath() : QString(); }

// What a target is, by its class.
enum class kindE { none, catalog, line, sources, file };

// The special classes are tried before IndexTreeDisplayItemC, so an item of a class derived from
// that one is not taken for a plain catalog item. A null target and an item of no listed class
// both give none.
kindE kindOf(const PRefPtr<itemI>& target) {
  itemI* item = target.data();
  if (!item) return kindE::none;
  if (dynamic_cast<IndexTreeDisplayItemCustomSourcesC*>(item)) return kindE::sources;
  if (dynamic_cast<IndexTreeDisplayItemFileC*>(item)) return kindE::file;
  if (dynamic_cast<IndexTreeDisplayItemLineC*>(item)) return kindE::line;
  if (dynamic_cast<IndexTreeDisplayItemC*>(item)) return kindE::catalog;
  return kindE::none;
}

// Each row makes a new factory from stored text and checks which class of target its first
// getTarget gives. The type name has to match in case as well: "indextreedisplayitemc" gives no
// target for the same class id that "IndexTreeDisplayItemC" finds. A missing node also leaves a
// catalog result without target, while a result with custom sources still gets one, with an empty
// source list.
TEST_F(delegatesTest, StoredResultsMakeTheirTargetsByTheExactTypeName) {
  const struct {
    const char* type;
    const char* classification;
    const char* classId;
    int lineId;
    kindE kind;
    const char* node;  // the target's node, or for a result line its source's node
  } cases[] = {
      {"IndexTreeDisplayItemC", "RES", "SOLO", -1, kindE::catalog, "cat/Norm/Solo"},
      {"IndexTreeDisplayItemC", "RES", "SOLO", 3, kindE::line, "cat/Norm/Solo"},
      // Two nodes: the visible one of category "cat", else the first.
      {"IndexTreeDisplayItemC", "RES", "TWIN", -1, kindE::catalog, "cat/Norm/P1"},
      {"IndexTreeDisplayItemC", "RES", "HIDDEN-TWIN", -1, kindE::catalog, "cat/Lager/F/P2"},
      {"IndexTreeDisplayItemCustomSourcesC", "RES", "TWIN", 2, kindE::sources, "cat/Norm/P1"},
      {"IndexTreeDisplayItemCustomSourcesC", "RES", "GONE", -1, kindE::sources, ""},
      // A file result is the file of folder and name, even when a catalog node has both.
      {"IndexTreeDisplayItemFileC", "C:/parts", "a.stp", -1, kindE::file, ""},
      {"IndexTreeDisplayItemFileC", "RES", "SOLO", -1, kindE::file, ""},
      {"indextreedisplayitemc", "RES", "SOLO", -1, kindE::none, ""},
      {"IndexTreeDisplayItemC", "RES", "GONE", -1, kindE::none, ""},
      {"", "RES", "SOLO", -1, kindE::none, ""},
  };
  for (const auto& c : cases) {
    // The label leaves out the classification; type, class id and line id already differ from row
    // to row.
    const std::string name = std::string(c.type) + " " + c.classId + " " + std::to_string(c.lineId);
    // The low line id 7 differs from the default 0, so reading 7 back shows that the number passed
    // through the factory.
    const PRefPtr<IndexTreeDisplayItemDelegateFactoryC> result =
        stored(c.type, c.classification, c.classId, c.lineId, 7);
    const PRefPtr<itemI> target = result->getTarget();
    EXPECT_EQ(kindOf(target), c.kind) << name;
    // The checks below work on the target itself, so a row without one ends here; whether that was
    // expected has been decided by the kind above.
    if (!target) continue;
    // The target is made once and kept: asking again, for reading or for writing, has to give the
    // same object. While it is held here, an equal address cannot belong to a newly made one.
    EXPECT_EQ(result->getTarget().data(), target.data()) << name;
    EXPECT_EQ(result->getWritableTarget().data(), target.data()) << name;
    switch (c.kind) {
      case kindE::catalog:
      case kindE::line:
        EXPECT_EQ(pathOf(result->getNode()), c.node) << name;
        EXPECT_EQ(result->isLine(), c.kind == kindE::line) << name;
        EXPECT_EQ(result->getLineId(), c.lineId) << name;
        // The line id is checked twice, through its own accessor and as a display value, since a
        // reader may use either way. For a catalog row both give -1.
        EXPECT_EQ(result->getValue(displayIndex(displayKeys::lineId)), QVariant(c.lineId)) << name;
        EXPECT_EQ(result->getLineIdLow(), 7) << name;
        EXPECT_EQ(result->getValue(displayIndex(displayKeys::distance, displayKeys::distanceBest)),
                  QVariant(0.25))
            << name;
        break;
      case kindE::sources: {
        // Results with custom sources show mark 1, file results show mark 2 further down.
        EXPECT_EQ(result->getDisplayValue(displayIndex(displayKeys::mark)), QVariant(1)) << name;
        const PRefPtr<IndexTreeDisplayItemListC> sources =
            static_cast<IndexTreeDisplayItemCustomSourcesC*>(target.data())->getSources();
        // The first character of the expected path decides the count: "cat/Norm/P1" asks for one
        // source, "" starts with the terminating zero and asks for none. ASSERT is needed here
        // because getItem(0) follows.
        ASSERT_EQ(sources->count(), *c.node ? 1 : 0) << name;
        // Leaves the switch, not the loop, so the next row is still tested.
        if (!*c.node) break;
        const PRefPtr<itemI> source = sources->getItem(0);
        // The source is a plain catalog item even though it carries line id 2; the stored line
        // numbers and the distance are handed on to it.
        EXPECT_EQ(kindOf(source), kindE::catalog) << name;
        EXPECT_EQ(pathOf(source->getNode()), c.node) << name;
        EXPECT_EQ(source->getLineId(), c.lineId) << name;
        EXPECT_EQ(source->getLineIdLow(), 7) << name;
        EXPECT_EQ(source->getValue(displayIndex(displayKeys::distance, displayKeys::distanceBest)),
                  QVariant(0.25))
            << name;
        // The source list does not count as children, so the result stays a leaf although it has
        // one source.
        EXPECT_FALSE(result->hasChilds()) << name;
        break;
      }
      case kindE::file:
        EXPECT_EQ(result->getClassificationName().toQString(), c.classification) << name;
        EXPECT_EQ(result->getClassId().toQString(), c.classId) << name;
        // The value at index 4 is the file name up to its first dot: "a.stp" gives "a", and
        // "SOLO", which has no dot, stays whole.
        EXPECT_EQ(result->getValue(displayIndex(4)).toString(), QString(c.classId).section('.', 0, 0))
            << name;
        // Holds for RES and SOLO too, which name a node of the catalog in the rows above: the type
        // name decides, not the lookup.
        EXPECT_FALSE(result->getNode()) << name;
        EXPECT_EQ(result->getDisplayValue(displayIndex(displayKeys::mark)), QVariant(2)) << name;
        break;
      case kindE::none:
        break;
    }
  }
}

// A failed lookup must not be remembered. The same object is asked before and after the catalog
// changes, first without and then with the node.
TEST_F(delegatesTest, AResultWhoseNodeIsMissingIsLookedUpAgainOnItsNextUse) {
  const PRefPtr<IndexTreeDisplayItemDelegateFactoryC> result =
      stored("IndexTreeDisplayItemC", "NORM", "DIN912/M8");
  // Both ways to the node are tried while it is missing, so a kept failure of either would show
  // after the switch.
  EXPECT_FALSE(result->getTarget());
  EXPECT_FALSE(result->findNode());
  useCatalog(reportSampleCatalog());
  EXPECT_EQ(pathOf(result->findNode()), "cat/Normteile/Schrauben/DIN912-M8");
  EXPECT_EQ(pathOf(result->getNode()), "cat/Normteile/Schrauben/DIN912-M8");
}

// No getTarget comes before setValue, so the change itself has to make the target. The value is
// then read from the target and through the factory, which shows that both mean the same object.
TEST_F(delegatesTest, AFactorysFirstChangeMakesTheTargetAndReachesIt) {
  const PRefPtr<IndexTreeDisplayItemDelegateFactoryC> result = stored("IndexTreeDisplayItemC", "RES", "SOLO");
  result->setValue(displayIndex(77), QVariant("gesetzt"));
  const PRefPtr<itemI> target = result->getTarget();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->getValue(displayIndex(77)).toString(), "gesetzt");
  EXPECT_EQ(result->getValue(displayIndex(77)).toString(), "gesetzt");
}

// A delegate that counts how it fetches its target.
class countingDelegateC : public IndexTreeDisplayItemDelegateC {
 public:
  using IndexTreeDisplayItemDelegateC::IndexTreeDisplayItemDelegateC;
  // Counts and then calls the base version by its qualified name, which avoids calling itself
  // again through the virtual function.
  PRefPtr<itemI> getTarget() const override {
    ++reads;
    return IndexTreeDisplayItemDelegateC::getTarget();
  }
  // Counted apart from reads. If the base version fetched through the virtual getTarget, reads
  // would rise as well, and the test below would fail for the changing operations.
  PRefPtr<itemI> getWritableTarget() override {
    ++writes;
    return IndexTreeDisplayItemDelegateC::getWritableTarget();
  }
  // Mutable because getTarget is const and still has to count.
  mutable int reads = 0;
  int writes = 0;
};

// Every operation of the interface, called with values a target answers.
struct operationS {
  const char* name;
  bool changes;  // fetched through getWritableTarget
  // Takes the interface, so the same call works on a delegate, a factory or a plain item. What the
  // operation returns is dropped; the tests look at counts or at the state afterwards.
  std::function<void(itemI&)> call;
};

// At namespace scope, so the lambdas of the table can use it without a capture.
const PRefPtr<DisplayIndexC> key = displayIndex(5);

// One row for each operation. An operation added to the interface needs a row here, and its flag
// has to fit the way it fetches the target: storeValuesInNode reads, since it writes to the node
// it is given, while recolorImageForErp counts as a change although it returns an image.
const operationS operations[] = {
    {"compareTo", false, [](itemI& i) { i.compareTo(PRefPtr<itemI>()); }},
    {"getValue", false, [](itemI& i) { i.getValue(key); }},
    {"setValue", true, [](itemI& i) { i.setValue(key, QVariant(1)); }},
    {"setDisplayValue", true, [](itemI& i) { i.setDisplayValue(key, QVariant(2)); }},
    {"clearDisplayValue", true, [](itemI& i) { i.clearDisplayValue(key); }},
    {"getDisplayValue", false, [](itemI& i) { i.getDisplayValue(key); }},
    {"getNode", false, [](itemI& i) { i.getNode(); }},
    {"setParent", true, [](itemI& i) { i.setParent(PRefPtr<itemI>()); }},
    {"getParent", false, [](itemI& i) { i.getParent(); }},
    {"findChild", false, [](itemI& i) { i.findChild(PString("x")); }},
    {"getChildList", false, [](itemI& i) { i.getChildList(itemI::childsAll); }},
    {"getLineList", false, [](itemI& i) { i.getLineList(itemI::linesAll, false); }},
    {"storeValuesInNode", false, [](itemI& i) { i.storeValuesInNode(PRefPtr<IndexTreeNodeC>(), true); }},
    {"reset", true, [](itemI& i) { i.reset(); }},
    {"isDir", false, [](itemI& i) { i.isDir(); }},
    {"isPrj", false, [](itemI& i) { i.isPrj(); }},
    {"isBackItem", false, [](itemI& i) { i.isBackItem(); }},
    {"isLine", false, [](itemI& i) { i.isLine(); }},
    {"isVisible", false, [](itemI& i) { i.isVisible(); }},
    {"hasChilds", false, [](itemI& i) { i.hasChilds(); }},
    {"isFavourRoot", false, [](itemI& i) { i.isFavourRoot(); }},
    {"isCatalog", false, [](itemI& i) { i.isCatalog(); }},
    {"isClass", false, [](itemI& i) { i.isClass(); }},
    {"isClassRoot", false, [](itemI& i) { i.isClassRoot(); }},
    {"isGray", false, [](itemI& i) { i.isGray(); }},
    {"isSoftLink", false, [](itemI& i) { i.isSoftLink(); }},
    {"allowRename", false, [](itemI& i) { i.allowRename(); }},
    {"getHistoryTime", false, [](itemI& i) { i.getHistoryTime(); }},
    {"getColorNumber", false, [](itemI& i) { i.getColorNumber(); }},
    {"getErpState", false, [](itemI& i) { i.getErpState(); }},
    {"getLineId", false, [](itemI& i) { i.getLineId(); }},
    {"getLineIdLow", false, [](itemI& i) { i.getLineIdLow(); }},
    {"getName", false, [](itemI& i) { i.getName(); }},
    {"getRelPath", false, [](itemI& i) { i.getRelPath(); }},
    {"getResolvedPath", false, [](itemI& i) { i.getResolvedPath(); }},
    {"getPrjTyp", false, [](itemI& i) { i.getPrjTyp(); }},
    {"getAssTyp", false, [](itemI& i) { i.getAssTyp(); }},
    {"getClassificationName", false, [](itemI& i) { i.getClassificationName(); }},
    {"getCategoryName", false, [](itemI& i) { i.getCategoryName(); }},
    {"getKatalogName", false, [](itemI& i) { i.getKatalogName(); }},
    {"getClassId", false, [](itemI& i) { i.getClassId(); }},
    {"getDate", false, [](itemI& i) { i.getDate(); }},
    {"isActionAllowed", false, [](itemI& i) { i.isActionAllowed(IndexTreeNodeC::actionCopy); }},
    {"countVisible", false, [](itemI& i) { i.countVisible(true); }},
    {"setVisibleFlag", true, [](itemI& i) { i.setVisibleFlag(itemI::flagVisible); }},
    {"recolorImageForErp", true, [](itemI& i) { i.recolorImageForErp(QPixmap()); }},
};

// An operation has to fetch its target exactly once and by the right way. One that fetched it
// first to test for null and again for the call would count 2 and fail.
TEST_F(delegatesTest, EveryOperationFetchesTheTargetOnceTheWayItsKindAsks) {
  const PRefPtr<itemI> target(new IndexTreeDisplayItemC(IndexTreeC::instance()->findNode("cat/Norm/P1")));
  // Without the node the path would be wrong for this catalog, and the operations would run on an
  // empty item.
  ASSERT_TRUE(target->getNode());
  for (const operationS& operation : operations) {
    // A new delegate for each operation starts both counters at zero. The target is shared, so
    // changes such as reset pile up on it, which does not matter for the counts.
    const PRefPtr<countingDelegateC> delegate(new countingDelegateC(target));
    operation.call(*delegate);
    EXPECT_EQ(delegate->reads, operation.changes ? 0 : 1) << operation.name;
    EXPECT_EQ(delegate->writes, operation.changes ? 1 : 0) << operation.name;
  }
}

// Reads are compared with what the target is known to answer, and changes are made through the
// delegate but checked on the target.
TEST_F(delegatesTest, ADelegateAnswersWhatItsTargetAnswers) {
  const PRefPtr<itemI> target(new IndexTreeDisplayItemC(IndexTreeC::instance()->findNode("cat/Norm/P1")));
  const PRefPtr<itemI> delegate(new IndexTreeDisplayItemDelegateC(target));
  EXPECT_TRUE(delegate->compareTo(target));
  EXPECT_EQ(delegate->getNode(), target->getNode());
  EXPECT_EQ(delegate->getName().toQString(), "P1");
  EXPECT_EQ(delegate->getClassId().toQString(), "TWIN");
  EXPECT_EQ(delegate->getCategoryName().toQString(), "cat");
  EXPECT_EQ(delegate->getErpState(), 2);
  EXPECT_EQ(delegate->getValue(displayIndex(4)).toString(), "Zwilling");
  EXPECT_TRUE(delegate->isPrj());
  // Also the starting point for the last check: the target has to be visible first, or hiding it
  // through the delegate would prove nothing.
  EXPECT_TRUE(delegate->isVisible());
  delegate->setDisplayValue(key, QVariant("x"));
  EXPECT_EQ(target->getDisplayValue(key).toString(), "x");
  delegate->clearDisplayValue(key);
  EXPECT_FALSE(target->getDisplayValue(key).isValid());
  delegate->setVisibleFlag(itemI::flagInvisible);
  EXPECT_FALSE(target->isVisible());
}

// Three ways to be without target: a delegate made without one, a factory whose class id is in no
// node, and a factory with an unknown type name. They have to answer alike.
TEST_F(delegatesTest, ADelegateWithoutTargetAnswersNeutralValuesAndIgnoresChanges) {
  const PRefPtr<itemI> cases[] = {
      PRefPtr<itemI>(new IndexTreeDisplayItemDelegateC()),
      stored("IndexTreeDisplayItemC", "RES", "GONE"),
      stored("indextreedisplayitemc", "RES", "SOLO"),
  };
  const QPixmap image(4, 4);
  for (const PRefPtr<itemI>& item : cases) {
    // The changes run before the reads, so anything a delegate kept for itself would show:
    // setValue stores 1 under the key, and getValue of the same key must still be invalid.
    for (const operationS& operation : operations)
      if (operation.changes) operation.call(*item);
    // The table sets only a null parent; a real one is needed to show that getParent stays empty
    // because the change was dropped.
    item->setParent(PRefPtr<itemI>(new IndexTreeDisplayItemCustomC()));
    // False even when compared with itself, as there is no target to compare.
    EXPECT_FALSE(item->compareTo(item));
    EXPECT_FALSE(item->getValue(key).isValid());
    EXPECT_FALSE(item->getDisplayValue(key).isValid());
    EXPECT_FALSE(item->getNode());
    EXPECT_FALSE(item->getParent());
    EXPECT_FALSE(item->findChild(PString("x")));
    EXPECT_FALSE(item->getChildList(itemI::childsAll));
    EXPECT_FALSE(item->getLineList(itemI::linesAll, true));
    // A call through a member pointer is still virtual, so the override of the actual class
    // answers.
    for (bool (itemI::*test)() const :
         {&itemI::isDir, &itemI::isPrj, &itemI::isBackItem, &itemI::isLine, &itemI::isVisible,
          &itemI::hasChilds, &itemI::isFavourRoot, &itemI::isCatalog, &itemI::isClass, &itemI::isClassRoot,
          &itemI::isGray, &itemI::isSoftLink, &itemI::allowRename})
      EXPECT_FALSE(((*item).*test)());
    EXPECT_EQ(item->getHistoryTime(), 0u);
    EXPECT_EQ(item->getColorNumber(), 0);
    EXPECT_EQ(item->getErpState(), 0);
    // Without target the line ids are -1, unlike the zeros of the other numbers.
    EXPECT_EQ(item->getLineId(), -1);
    EXPECT_EQ(item->getLineIdLow(), -1);
    for (PString (itemI::*text)() const :
         {&itemI::getName, &itemI::getRelPath, &itemI::getResolvedPath, &itemI::getPrjTyp, &itemI::getAssTyp,
          &itemI::getClassificationName, &itemI::getCategoryName, &itemI::getKatalogName, &itemI::getClassId,
          &itemI::getDate})
      EXPECT_TRUE(((*item).*text)().toQString().isEmpty());
    EXPECT_FALSE(item->isActionAllowed(IndexTreeNodeC::actionRename));
    EXPECT_EQ(item->countVisible(true), 0);
    // Equal cache keys mean that the very same image comes back, not a recoloured copy.
    EXPECT_EQ(item->recolorImageForErp(image).cacheKey(), image.cacheKey());
    item->storeValuesInNode(PRefPtr<IndexTreeNodeC>(), true);
  }
}

}  // namespace
