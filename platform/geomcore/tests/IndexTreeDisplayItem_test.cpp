/*
 * Pins how display items store values under composite keys and answer for them. A node item reads
 * from a catalog node, a line item passes its work on to the item of its part, and a custom item
 * keeps values and children of its own. Values are addressed by a DisplayIndexC of one or more
 * typed parts, and a display value set on an item hides what the item would answer otherwise. The
 * items of the node tests point into the tree read from the sample catalog, so the tree is
 * declared first and outlives them.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <memory>
#include <string>
#include <vector>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/geomcoreCatalog.h"
#include "geomcoreTestSupport.h"

namespace {

// A new key object comes from each call, so a value set under one key(48) is found under another
// only because items compare keys by content and not by address.
PRefPtr<DisplayIndexC> key(int k0) { return PRefPtr<DisplayIndexC>(new DisplayIndexC(k0)); }
// The second part makes it a different key: a value under (16, 2) is not reached with (16) or (16,
// 1).
PRefPtr<DisplayIndexC> key(int k0, int k1) { return PRefPtr<DisplayIndexC>(new DisplayIndexC(k0, k1)); }

// Each part is written as type name, colon, value text and a closing \x1f. The type name keeps int
// 48 and text "48" apart, and the closing mark keeps (16, 2) from running together.
TEST(catalogDisplayItem, AnIndexTextNamesEachKeysTypeAndText) {
  // The smallest int is computed as -2147483647 - 1 because the literal 2147483648 does not fit an
  // int. An invalid QVariant has neither type name nor text, which leaves just the colon and the
  // closing mark.
  const struct {
    PRefPtr<DisplayIndexC> index;
    QString text;
  } cases[] = {
      {key(48), "int:48\x1f"},
      {key(0), "int:0\x1f"},
      {key(-7), "int:-7\x1f"},
      {key(2147483647), "int:2147483647\x1f"},
      {key(-2147483647 - 1), "int:-2147483648\x1f"},
      {key(16, 2), "int:16\x1fint:2\x1f"},
      {PRefPtr<DisplayIndexC>(new DisplayIndexC(QString("SUMMARY_CLUSTER"))), "QString:SUMMARY_CLUSTER\x1f"},
      {PRefPtr<DisplayIndexC>(new DisplayIndexC(QVariant(QString("48")))), "QString:48\x1f"},
      {PRefPtr<DisplayIndexC>(new DisplayIndexC(QVariant(1.5), QVariant(true), QVariant(7))),
       "double:1.5\x1f"
       "bool:true\x1f"
       "int:7\x1f"},
      {PRefPtr<DisplayIndexC>(new DisplayIndexC(QVariant(qlonglong(48)))), "qlonglong:48\x1f"},
      {PRefPtr<DisplayIndexC>(new DisplayIndexC(QVariant())), ":\x1f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.index->text(), c.text) << c.text.toStdString();
    // keyCount() is one past the last part, and asking there gives an invalid QVariant instead of
    // failing.
    EXPECT_EQ(c.index->getKey(c.index->keyCount()), QVariant()) << c.text.toStdString();
  }
  EXPECT_EQ(key(16, 2)->keyCount(), 2);
  EXPECT_EQ(key(16, 2)->getKey(1), QVariant(2));
  // is() compares the number of parts too, so (16, 2) does not pass for (16).
  EXPECT_TRUE(key(16, 2)->is(16, 2));
  EXPECT_FALSE(key(16, 2)->is(16));
  // An integer key and a text key of the same digits are two values of an item.
  const PRefPtr<IndexTreeDisplayItemI> item(new IndexTreeDisplayItemCustomC());
  item->setValue(key(48), QVariant(1));
  item->setValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(QString("48"))), QVariant(2));
  EXPECT_EQ(item->getValue(key(48)).toInt(), 1);
  // getLineId() reads the int key 48 and so gives 1, not the 2 stored under the text key "48".
  EXPECT_EQ(item->getLineId(), 1);
}

// Keys 4, 47, (18, 1) and (33, 1) are answered from the node's description, kind, preview and
// path, with no value set on the item beforehand.
TEST(catalogDisplayItem, NodeItemsAnswerTheNodesValues) {
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogFile(catalogSamples + "small.catalog");
  const QString folder = QString::fromStdString(catalogSamples);
  struct caseS {
    QString path;
    QString description;
    int kind;
    QString preview;
  };
  const caseS cases[] = {
      {"cat/Normteile/Schrauben/DIN912-M6", "Zylinderschraube M6", IndexTreeNodeC::kindProject,
       folder + "previews/DIN912-M6.png"},
      {"cat/Normteile/Schrauben", "Schrauben", IndexTreeNodeC::kindFolder, folder + "previews/schrauben.png"},
      {"cat/Normteile/Muttern", "", IndexTreeNodeC::kindFolder, ""},
  };
  for (const caseS& c : cases) {
    const PRefPtr<IndexTreeDisplayItemI> item =
        IndexTreeDisplayItemC::createFromNode(index->findNode(c.path));
    // The assertion ends the test here, since the checks below dereference the item.
    ASSERT_FALSE(item.isNull()) << c.path.toStdString();
    EXPECT_EQ(item->getValue(key(4)).toString(), c.description) << c.path.toStdString();
    EXPECT_EQ(item->getValue(key(47)).toInt(), c.kind) << c.path.toStdString();
    EXPECT_EQ(item->getValue(key(18, 1)).toString(), c.preview) << c.path.toStdString();
    EXPECT_EQ(item->getValue(key(33, 1)).toString(), c.path) << c.path.toStdString();
    // (18, 1) has an answer but (18) alone has none: a key is matched whole, not by its first
    // part.
    EXPECT_FALSE(item->getValue(key(18)).isValid()) << c.path.toStdString();
    // operator->() yields the raw pointer, so this compares identity: the item refers to the
    // tree's own node, not to a copy.
    EXPECT_EQ(item->getNode().operator->(), index->findNode(c.path));
    EXPECT_EQ(item->isPrj(), c.kind == IndexTreeNodeC::kindProject);
  }
  // A null node gives a null item instead of a failure.
  EXPECT_TRUE(IndexTreeDisplayItemC::createFromNode(nullptr).isNull());
  // A node item's children are the node's: all, or only the visible ones.
  const PRefPtr<IndexTreeDisplayItemI> screws =
      IndexTreeDisplayItemC::createFromNode(index->findNode("cat/Normteile/Schrauben"));
  // Of the five children one is hidden, hence 4 in the visible list; childsClasses still counts
  // the hidden one.
  EXPECT_EQ(screws->getChildList(IndexTreeDisplayItemI::childsAll)->count(), 5);
  EXPECT_EQ(screws->getChildList(IndexTreeDisplayItemI::childsVisibleOnly)->count(), 4);
  EXPECT_EQ(screws->getChildList(IndexTreeDisplayItemI::childsClasses)->count(), 5);
  EXPECT_EQ(screws->findChild(PString(QString("DIN933-M8")))->getClassId().toQString(),
            "Schrauben/DIN933-M8");
  EXPECT_EQ(screws->getClassificationName().toQString(), "NORM");
  // A display value comes before the node's own and can be cleared again.
  screws->setDisplayValue(key(4), QVariant(QString("shown")));
  EXPECT_EQ(screws->getValue(key(4)).toString(), "shown");
  screws->clearDisplayValue(key(4));
  EXPECT_EQ(screws->getValue(key(4)).toString(), "Schrauben");
  // Many values: each set once more replaces its own, clearing one leaves the others.
  for (int k = 40; k < 50; ++k) screws->setDisplayValue(key(k), QVariant(k));
  screws->setDisplayValue(key(43), QVariant(QString("again")));
  screws->clearDisplayValue(key(45));
  // Clearing a key that is already gone has no effect on the nine values that remain.
  screws->clearDisplayValue(key(45));
  for (int k = 40; k < 50; ++k) {
    const QVariant expected = k == 43 ? QVariant(QString("again")) : k == 45 ? QVariant() : QVariant(k);
    // getDisplayValue() is asked instead of getValue(), because getValue() falls back to the node
    // once a display value is cleared and could hide a wrong result for key 45.
    EXPECT_EQ(screws->getDisplayValue(key(k)), expected) << k;
  }
}

// A line item keeps no ids of its own: what is set on it lands in the item of its part, and what
// is asked of it is answered from there.
TEST(catalogDisplayItem, LineItemsAnswerThroughTheirPartsItem) {
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogFile(catalogSamples + "small.catalog");
  IndexTreeNodeC* const node = index->findNode("cat/Normteile/Schrauben/DIN912-M6");
  const PRefPtr<IndexTreeDisplayItemI> part = IndexTreeDisplayItemC::createFromNode(node);
  const PRefPtr<IndexTreeDisplayItemI> line(new IndexTreeDisplayItemLineC(part));
  // The line and sub-line ids are set on the line item as a report sets them, and kept by the
  // part's item.
  line->setDisplayValue(key(48), QVariant(7));
  line->setDisplayValue(key(49), QVariant(2));
  EXPECT_TRUE(line->isLine());
  EXPECT_FALSE(line->isPrj());
  EXPECT_FALSE(part->isLine());
  EXPECT_EQ(line->getLineId(), 7);
  EXPECT_EQ(line->getLineIdLow(), 2);
  // The id set on the line is read back from the part, so a second line item over the same part
  // item would share these ids.
  EXPECT_EQ(part->getDisplayValue(key(48)).toInt(), 7);
  EXPECT_EQ(line->getNode().operator->(), node);
  // The line and its part's item are two objects, yet compareTo() takes them as equal.
  EXPECT_TRUE(line->compareTo(part));
  EXPECT_EQ(line->getValue(key(4)).toString(), "Zylinderschraube M6");
  // The texts come from the node the part's item gives.
  EXPECT_EQ(line->getName().toQString(), "DIN912-M6");
  EXPECT_EQ(line->getClassificationName().toQString(), "NORM");
  EXPECT_EQ(line->getClassId().toQString(), "Schrauben/DIN912-M6");
  EXPECT_EQ(line->getKatalogName().toQString(), "Normteile DIN");
  EXPECT_EQ(line->getErpState(), 1);
  EXPECT_FALSE(line->isActionAllowed(IndexTreeNodeC::actionRename));
  // A line item without a part's item answers nothing.
  const PRefPtr<IndexTreeDisplayItemI> empty(new IndexTreeDisplayItemLineC(PRefPtr<IndexTreeDisplayItemI>()));
  // With no part's item there is nowhere to keep the id, so it is dropped and getLineId() below
  // gives 0.
  empty->setDisplayValue(key(48), QVariant(7));
  EXPECT_EQ(empty->getLineId(), 0);
  EXPECT_TRUE(empty->getNode().isNull());
  // The list is empty but not null, so a caller may count it without a check.
  EXPECT_EQ(empty->getChildList(IndexTreeDisplayItemI::childsAll)->count(), 0);
}

// Covers adding children, looking them up by index and by name, and filtering by the visible flag.
TEST(catalogDisplayItem, CustomItemsHoldTheirChildrenAndValues) {
  const PRefPtr<IndexTreeDisplayItemCustomC> parent(new IndexTreeDisplayItemCustomC());
  const PRefPtr<IndexTreeDisplayItemCustomC> first(new IndexTreeDisplayItemCustomC());
  const PRefPtr<IndexTreeDisplayItemCustomC> second(new IndexTreeDisplayItemCustomC());
  first->setValue(key(2), QVariant(QString("first")));
  second->setValue(key(2), QVariant(QString("second")));
  second->setVisibleFlag(IndexTreeDisplayItemI::flagInvisible);
  // The new pointer is built from a raw one while first still holds the object. Both must share
  // one reference count, or the child would be freed twice.
  parent->addChild(PRefPtr<IndexTreeDisplayItemI>(first.operator->()));
  parent->addChild(PRefPtr<IndexTreeDisplayItemI>(second.operator->()));
  parent->setValue(key(16, 2), QVariant(0.5));
  EXPECT_EQ(parent->getValue(key(16, 2)).toDouble(), 0.5);
  EXPECT_FALSE(parent->getValue(key(16, 1)).isValid());
  const PRefPtr<IndexTreeDisplayItemListC> all = parent->getChildList(IndexTreeDisplayItemI::childsAll);
  ASSERT_EQ(all->count(), 2);
  // A custom item's name is its value under key 2, which is also what findChild() below searches
  // by.
  EXPECT_EQ(all->getItem(1)->getName().toQString(), "second");
  // addChild() has set the parent on the child; nothing else here does.
  EXPECT_EQ(all->getItem(0)->getParent().operator->(), parent.operator->());
  // An index past the end gives a null item.
  EXPECT_TRUE(all->getItem(2).isNull());
  EXPECT_EQ(parent->getChildList(IndexTreeDisplayItemI::childsVisibleOnly)->count(), 1);
  EXPECT_EQ(parent->getChildList(IndexTreeDisplayItemI::childsClasses)->count(), 2);  // every child
  EXPECT_EQ(parent->countVisible(false), 1);
  EXPECT_TRUE(parent->hasChilds());
  EXPECT_FALSE(first->hasChilds());
  // Second is flagged invisible and is still found, so the search by name does not filter.
  EXPECT_EQ(parent->findChild(PString(QString("second"))).operator->(), second.operator->());
}

TEST(catalogDisplayItem, ACustomItemIsAFolderWhoseFullChildListIsItsOwn) {
  const PRefPtr<IndexTreeDisplayItemCustomC> parent(new IndexTreeDisplayItemCustomC());
  EXPECT_TRUE(parent->isDir());
  EXPECT_FALSE(parent->isPrj());
  EXPECT_FALSE(parent->isLine());
  // The distances are deliberately out of order, so that the sort below has something to change.
  // Each child's local pointer ends with its pass, and from then on the parent keeps the child
  // alive.
  for (const double distance : {0.5, 0.1, 0.3}) {
    const PRefPtr<IndexTreeDisplayItemCustomC> child(new IndexTreeDisplayItemCustomC());
    child->setDisplayValue(key(16, 2), QVariant(distance));
    parent->addChild(PRefPtr<IndexTreeDisplayItemI>(child.operator->()));
  }
  // Sorting the full list orders the children; the visible children come as a new list.
  const PRefPtr<IndexTreeDisplayItemListC> all = parent->getChildList(IndexTreeDisplayItemI::childsAll);
  // Both calls return the same list object, which is why sorting it reorders the parent's
  // children.
  EXPECT_EQ(parent->getChildList(IndexTreeDisplayItemI::childsAll).operator->(), all.operator->());
  all->sort(key(16, 2));
  const PRefPtr<IndexTreeDisplayItemListC> visible =
      parent->getChildList(IndexTreeDisplayItemI::childsVisibleOnly);
  EXPECT_NE(visible.operator->(), all.operator->());
  std::vector<double> order;
  for (int i = 0; i < visible->count(); ++i)
    order.push_back(visible->getItem(i)->getValue(key(16, 2)).toDouble());
  // Exact comparison of doubles is fine here, as the values are stored and read back without
  // arithmetic.
  EXPECT_EQ(order, (std::vector<double>{0.1, 0.3, 0.5}));
}

// The sort must be stable: b and e share 0.1, a and c share 0.3, and each pair keeps the order in
// which it was added. With d at 0.05 first and f at 2.0 last this gives "dbeacf".
TEST(catalogDisplayItem, SortByAKeyKeepsEqualKeysInOrder) {
  const PRefPtr<IndexTreeDisplayItemListC> list(new IndexTreeDisplayItemListC());
  struct caseS {
    const char* name;
    double distance;
  };
  const caseS items[] = {{"a", 0.3}, {"b", 0.1}, {"c", 0.3}, {"d", 0.05}, {"e", 0.1}, {"f", 2.0}};
  for (const caseS& c : items) {
    PRefPtr<IndexTreeDisplayItemCustomC> item(new IndexTreeDisplayItemCustomC());
    item->setValue(key(2), QVariant(QString(c.name)));
    // The distance is a display value while the name is a plain value; the sort key finds the
    // former as well.
    item->setDisplayValue(key(16, 2), QVariant(c.distance));
    list->addItem(PRefPtr<IndexTreeDisplayItemI>(item.operator->()));
  }
  list->sort(key(16, 2));
  QString order;
  for (int i = 0; i < list->count(); ++i) order += list->getItem(i)->getName().toQString();
  EXPECT_EQ(order, "dbeacf");
}

// A file item as the report library derives one: its values answer the texts.
class fileItemC : public IndexTreeDisplayItemCustomC {
 public:
  QVariant getValue(const PRefPtr<DisplayIndexC>& index) const override {
    if (index->is(64)) return QVariant(QString("/data/parts"));
    if (index->is(65)) return QVariant(QString("bracket.stp"));
    // Keys other than 64 and 65 must reach the base class, or values set on the item would be
    // lost.
    return IndexTreeDisplayItemCustomC::getValue(index);
  }
};

// The base class fetches its texts through the virtual getValue(), so a derived item needs to
// override that one method: key 64 feeds the classification name and key 65 the class id. Key 2
// was never set, hence the empty name.
TEST(catalogDisplayItem, CustomTextsGoThroughGetValue) {
  const PRefPtr<IndexTreeDisplayItemI> item(new fileItemC());
  EXPECT_EQ(item->getClassificationName().toQString(), "/data/parts");
  EXPECT_EQ(item->getClassId().toQString(), "bracket.stp");
  EXPECT_EQ(item->getName().toQString(), "");
  EXPECT_TRUE(item->getNode().isNull());
}

}  // namespace
