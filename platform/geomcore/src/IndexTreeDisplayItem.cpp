/*
 * Gives tree nodes, wrapped lines and free-standing entries one item interface, with values looked
 * up by an index that is flattened to a text. The base answers getValue first from the display
 * values set on the item and then from ownValue, which the node-backed and the custom item fill in
 * their own way. The line item forwards the calls defined here to the item it wraps. A node-backed
 * item builds its child items anew on each getChildList call, so a display value set on a child
 * isn't found on the items of the next list.
 */
#include <algorithm>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/IndexTreeNodeListC.h"

namespace {

PString textOf(const QString& text) { return PString(text); }

// The icon name of a node's kind, the value (18, 2).
QString iconOf(const IndexTreeNodeC& node) {
  // The position is the number of the node's kind, so the order must follow the numbering of the
  // kinds: kind 2 gives "catalog". A new kind needs its name at the same position here.
  static const char* const names[] = {"root", "group", "catalog", "category", "folder", "project", "class"};
  return QString::fromLatin1(names[node.getKind()]);
}

}  // namespace

// Writes each key as its type, a colon, its value and a closing 0x1f, so the keys 18 and 1 become
// int:18 and int:1, each closed by the separator. With the type in the text, the number 4 and the
// text "4" stay different keys.
QString DisplayIndexC::textOf(const QVariant* keys, int count) {
  QString result;
  // 16 characters hold the longest integer key: 4 for "int:", 11 for -2147483648 and 1 for the
  // separator.
  result.reserve(16 * count);
  for (int n = 0; n < count; ++n) {
    const QVariant& key = keys[n];
    // The common keys, integers and texts, without the temporaries of the general form.
    if (key.userType() == QMetaType::Int) {
      result += QLatin1String("int:");
      // Filled from the end, because the division yields the last digit first; the sign therefore
      // goes in after the digits.
      char digits[16];
      int at = sizeof digits;
      const int value = key.toInt();
      // Negating as unsigned also works for the smallest int, whose positive counterpart doesn't
      // fit an int: -2147483648 gives the magnitude 2147483648.
      unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
      // The test stands at the end so that the value 0 still writes one digit.
      do {
        digits[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
      } while (magnitude != 0);
      if (value < 0) digits[--at] = '-';
      result += QLatin1String(digits + at, static_cast<int>(sizeof digits) - at);
    } else if (key.userType() == QMetaType::QString) {
      result += QLatin1String("QString:");
      result += key.toString();
    } else {
      // Qt names the two types above "int" and "QString", so all three branches write the same
      // form and have to be changed together.
      result += QLatin1String(key.typeName());
      result += QLatin1Char(':');
      result += key.toString();
    }
    // The last key is closed as well, so the text of a shorter key list can't run into a further
    // key.
    result += QLatin1Char('\x1f');
  }
  return result;
}

// A position outside the list gives a null reference instead of failing.
PRefPtr<IndexTreeDisplayItemI> IndexTreeDisplayItemListC::getItem(int n) const {
  return n >= 0 && n < count() ? items_[static_cast<size_t>(n)] : PRefPtr<IndexTreeDisplayItemI>();
}

// Sorts in place, numbers ascending first and then the rest by text. The values "10", "abc", 9 and
// a missing one end up as 9, "10", missing, "abc", since a missing value compares as an empty
// text.
void IndexTreeDisplayItemListC::sort(const PRefPtr<DisplayIndexC>& key) {
  if (key.isNull()) return;
  // The values are read once per item up front, as a comparison during the sort would otherwise
  // look them up again and again.
  std::vector<std::pair<QVariant, PRefPtr<IndexTreeDisplayItemI>>> keyed;
  keyed.reserve(items_.size());
  for (const PRefPtr<IndexTreeDisplayItemI>& item : items_)
    keyed.emplace_back(!item.isNull() ? item->getValue(key) : QVariant(), item);
  // Items with equal values keep their order, so sorting by a second key first and by the main key
  // afterwards gives a two-level order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    bool numberA = false, numberB = false;
    const double x = a.first.toDouble(&numberA), y = b.first.toDouble(&numberB);
    if (numberA && numberB) return x < y;
    if (numberA != numberB) return numberA;  // numbers before texts and missing values
    return a.first.toString() < b.first.toString();
  });
  for (size_t i = 0; i < items_.size(); ++i) items_[i] = keyed[i].second;
}

// Node-backed items are created repeatedly for the same node, so the same node counts as equal
// too. Two items without a node are equal only when they are the same object.
bool IndexTreeDisplayItemBaseC::compareTo(const PRefPtr<IndexTreeDisplayItemI>& other) const {
  return !other.isNull() &&
         (other.operator->() == this || (!getNode().isNull() && other->getNode() == getNode()));
}

// A display value hides the item's own value. One that was set to an invalid QVariant hides
// nothing, because the validity decides and not the entry's presence.
QVariant IndexTreeDisplayItemBaseC::getValue(const PRefPtr<DisplayIndexC>& index) const {
  if (index.isNull()) return QVariant();
  const QVariant shown = getDisplayValue(index);
  return shown.isValid() ? shown : ownValue(*index);
}

// An item without value 48 reports 0, which is what an invalid QVariant converts to.
int IndexTreeDisplayItemBaseC::getLineId() const {
  // One index for every read: the line id is read for every search result and source.
  static const PRefPtr<DisplayIndexC> lineIndex(new DisplayIndexC(48));
  return getValue(lineIndex).toInt();
}

// Reads value 49, the second half of the pair that finds a line in a table; a missing value again
// gives 0.
int IndexTreeDisplayItemBaseC::getLineIdLow() const {
  static const PRefPtr<DisplayIndexC> subLineIndex(new DisplayIndexC(49));
  return getValue(subLineIndex).toInt();
}

// In the base a set value becomes a display value and so takes precedence over ownValue.
void IndexTreeDisplayItemBaseC::setValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) {
  setDisplayValue(index, value);
}

// Returns the size of the list when the key is absent, so callers must compare the position with
// the size before using it. The linear search suits the few entries an item holds.
int IndexTreeDisplayItemBaseC::displayValueOf(const QString& key) const {
  int at = 0;
  while (at < static_cast<int>(displayValues_.size()) && displayValues_[static_cast<size_t>(at)].first != key)
    ++at;
  return at;
}

// Replaces the value of a known key, which keeps one entry per key; clearDisplayValue relies on
// that when it erases a single entry.
void IndexTreeDisplayItemBaseC::setDisplayValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) {
  if (index.isNull()) return;
  const int at = displayValueOf(index->text());
  if (at < static_cast<int>(displayValues_.size())) {
    displayValues_[static_cast<size_t>(at)].second = value;
    return;
  }
  if (displayValues_.empty()) displayValues_.reserve(3);  // a search result sets three
  displayValues_.emplace_back(index->text(), value);
}

// After this getValue falls back to ownValue for the index; clearing an absent key does nothing.
void IndexTreeDisplayItemBaseC::clearDisplayValue(const PRefPtr<DisplayIndexC>& index) {
  if (index.isNull()) return;
  const int at = displayValueOf(index->text());
  if (at < static_cast<int>(displayValues_.size())) displayValues_.erase(displayValues_.begin() + at);
}

QVariant IndexTreeDisplayItemBaseC::getDisplayValue(const PRefPtr<DisplayIndexC>& index) const {
  if (index.isNull()) return QVariant();
  const int at = displayValueOf(index->text());
  return at < static_cast<int>(displayValues_.size()) ? displayValues_[static_cast<size_t>(at)].second
                                                      : QVariant();
}

PRefPtr<IndexTreeDisplayItemI> IndexTreeDisplayItemBaseC::findChild(const PString& name) const {
  // Fetched once, since building the list can mean creating an item for each child. Hidden
  // children are searched too, and the first one with the name wins.
  const PRefPtr<IndexTreeDisplayItemListC> children = getChildList(childsAll);
  for (int i = 0; !children.isNull() && i < children->count(); ++i)
    if (children->getItem(i)->getName().toQString() == name.toQString()) return children->getItem(i);
  return PRefPtr<IndexTreeDisplayItemI>();
}

// Without children of its own the base returns an empty list, not a null one.
PRefPtr<IndexTreeDisplayItemListC> IndexTreeDisplayItemBaseC::getChildList(ChildVisiblity) const {
  return PRefPtr<IndexTreeDisplayItemListC>(new IndexTreeDisplayItemListC());
}

PRefPtr<IndexTreeDisplayItemListC> IndexTreeDisplayItemBaseC::getLineList(LineVisiblity, bool) const {
  return PRefPtr<IndexTreeDisplayItemListC>(new IndexTreeDisplayItemListC());
}

// Hidden children count here, so the result can be true while countVisible(false) gives 0.
bool IndexTreeDisplayItemBaseC::hasChilds() const {
  const PRefPtr<IndexTreeDisplayItemListC> children = getChildList(childsAll);
  return !children.isNull() && children->count() > 0;
}

namespace {

// A text of the item's node; empty without one.
PString nodeText(const IndexTreeDisplayItemI& item, const QString& (IndexTreeNodeC::*field)() const) {
  // The member pointer selects the text to read, so this one null check serves the getters below.
  const PRefPtr<IndexTreeNodeC> node = item.getNode();
  return !node.isNull() ? textOf(((*node).*field)()) : PString();
}

}  // namespace

int IndexTreeDisplayItemBaseC::getErpState() const {
  const PRefPtr<IndexTreeNodeC> node = getNode();
  return !node.isNull() ? node->getErpState() : 0;
}
PString IndexTreeDisplayItemBaseC::getName() const { return nodeText(*this, &IndexTreeNodeC::getName); }
PString IndexTreeDisplayItemBaseC::getRelPath() const {
  return nodeText(*this, &IndexTreeNodeC::getRelTreePath);
}
PString IndexTreeDisplayItemBaseC::getResolvedPath() const {
  return nodeText(*this, &IndexTreeNodeC::getResolvedDataPath);
}
PString IndexTreeDisplayItemBaseC::getClassificationName() const {
  return nodeText(*this, &IndexTreeNodeC::getClassification);
}
PString IndexTreeDisplayItemBaseC::getCategoryName() const {
  return nodeText(*this, &IndexTreeNodeC::getCategoryName);
}
PString IndexTreeDisplayItemBaseC::getKatalogName() const {
  return nodeText(*this, &IndexTreeNodeC::getClassTreeName);
}
PString IndexTreeDisplayItemBaseC::getClassId() const { return nodeText(*this, &IndexTreeNodeC::getClassId); }

// With all set, hidden children are counted as well, in spite of the name.
int IndexTreeDisplayItemBaseC::countVisible(bool all) const {
  const PRefPtr<IndexTreeDisplayItemListC> children = getChildList(all ? childsAll : childsVisibleOnly);
  return !children.isNull() ? children->count() : 0;
}

// A null node gives a null item, so an existing item made here has a node.
PRefPtr<IndexTreeDisplayItemI> IndexTreeDisplayItemC::createFromNode(IndexTreeNodeC* node) {
  return node ? PRefPtr<IndexTreeDisplayItemI>(new IndexTreeDisplayItemC(node))
              : PRefPtr<IndexTreeDisplayItemI>();
}

// Builds a new list of new items on each call; without a node it is empty. The node's child list
// must not hold null pointers, because the entries are used unchecked.
PRefPtr<IndexTreeDisplayItemListC> IndexTreeDisplayItemC::getChildList(ChildVisiblity visibility) const {
  PRefPtr<IndexTreeDisplayItemListC> list(new IndexTreeDisplayItemListC());
  if (node_.isNull()) return list;
  for (IndexTreeNodeC* child : node_->getChilds()) {
    if (visibility == childsVisibleOnly && !child->isVisible()) continue;
    PRefPtr<IndexTreeDisplayItemI> item = createFromNode(child);
    // The parent reference isn't const while this method is, hence the cast. The child gets its
    // parent before it is handed out in the list.
    item->setParent(PRefPtr<IndexTreeDisplayItemI>(const_cast<IndexTreeDisplayItemC*>(this)));
    list->addItem(item);
  }
  return list;
}

// Derives the values a node can answer by itself. An index that isn't listed gives an invalid
// QVariant, whereas index 4 without a description gives a valid empty text; the "value" tag of the
// templates leaves the first unresolved and accepts the second.
QVariant IndexTreeDisplayItemC::ownValue(const DisplayIndexC& index) const {
  if (node_.isNull()) return QVariant();
  if (index.is(4)) {
    const auto& descriptions = node_->getDescriptions();
    return descriptions.empty() ? QVariant(QString()) : QVariant(descriptions.front().second);
  }
  if (index.is(47)) return QVariant(static_cast<int>(node_->getKind()));
  if (index.is(18, 1)) return QVariant(node_->getPreviewPath());
  if (index.is(18, 2)) return QVariant(iconOf(*node_));
  if (index.is(33, 1)) return QVariant(node_->getBaseTreePath());
  return QVariant();
}

// The wrapped item does the comparing, so the line object's own identity plays no part. Without a
// part nothing is equal.
bool IndexTreeDisplayItemLineC::compareTo(const PRefPtr<IndexTreeDisplayItemI>& other) const {
  return !part_.isNull() && part_->compareTo(other);
}
// The values live in the wrapped item: lines over the same part share them, and a value set
// through one is seen through the other.
QVariant IndexTreeDisplayItemLineC::getValue(const PRefPtr<DisplayIndexC>& index) const {
  return !part_.isNull() ? part_->getValue(index) : QVariant();
}
void IndexTreeDisplayItemLineC::setValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) {
  if (!part_.isNull()) part_->setValue(index, value);
}
// Without a part the value is dropped.
void IndexTreeDisplayItemLineC::setDisplayValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) {
  if (!part_.isNull()) part_->setDisplayValue(index, value);
}
void IndexTreeDisplayItemLineC::clearDisplayValue(const PRefPtr<DisplayIndexC>& index) {
  if (!part_.isNull()) part_->clearDisplayValue(index);
}
QVariant IndexTreeDisplayItemLineC::getDisplayValue(const PRefPtr<DisplayIndexC>& index) const {
  return !part_.isNull() ? part_->getDisplayValue(index) : QVariant();
}
// The base getters for names and paths read through getNode(), so they follow the part's node by
// way of this method.
PRefPtr<IndexTreeNodeC> IndexTreeDisplayItemLineC::getNode() const {
  return !part_.isNull() ? part_->getNode() : PRefPtr<IndexTreeNodeC>();
}
PRefPtr<IndexTreeDisplayItemI> IndexTreeDisplayItemLineC::getParent() const {
  return !part_.isNull() ? part_->getParent() : PRefPtr<IndexTreeDisplayItemI>();
}
PRefPtr<IndexTreeDisplayItemI> IndexTreeDisplayItemLineC::findChild(const PString& name) const {
  return !part_.isNull() ? part_->findChild(name) : PRefPtr<IndexTreeDisplayItemI>();
}
// The fallback to the base gives an empty list when there is no part.
PRefPtr<IndexTreeDisplayItemListC> IndexTreeDisplayItemLineC::getChildList(ChildVisiblity visibility) const {
  return !part_.isNull() ? part_->getChildList(visibility)
                         : IndexTreeDisplayItemBaseC::getChildList(visibility);
}
bool IndexTreeDisplayItemLineC::isActionAllowed(IndexTreeNodeC::AllowedAction action) const {
  return !part_.isNull() && part_->isActionAllowed(action);
}

// Links both ways, the child to this item as its parent and this item to the child; a null child
// is ignored.
void IndexTreeDisplayItemCustomC::addChild(const PRefPtr<IndexTreeDisplayItemI>& child) {
  if (child.isNull()) return;
  child->setParent(PRefPtr<IndexTreeDisplayItemI>(this));
  children_->addItem(child);
}

// Unless only visible children are wanted, this hands out the stored list itself, so sorting or
// extending it changes this item. The visible-only list is a new one that holds the same child
// items.
PRefPtr<IndexTreeDisplayItemListC> IndexTreeDisplayItemCustomC::getChildList(
    ChildVisiblity visibility) const {
  if (visibility != childsVisibleOnly) return children_;
  PRefPtr<IndexTreeDisplayItemListC> list(new IndexTreeDisplayItemListC());
  for (int i = 0; i < children_->count(); ++i)
    if (children_->getItem(i)->isVisible()) list->addItem(children_->getItem(i));
  return list;
}

// Stored apart from the display values, so a display value can cover an entry for a while and
// clearDisplayValue brings it back.
void IndexTreeDisplayItemCustomC::setValue(const PRefPtr<DisplayIndexC>& index, const QVariant& value) {
  if (!index.isNull()) values_.insert(index->text(), value);
}

QVariant IndexTreeDisplayItemCustomC::ownValue(const DisplayIndexC& index) const {
  return values_.value(index.text());
}

// Goes through getValue, so a display value set for the key changes the name or path shown as
// well. A missing value gives an empty text.
PString IndexTreeDisplayItemCustomC::text(int key) const {
  return PString(getValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(key))).toString());
}

// This item takes its texts from values and not from a node: 2 is the name, 64 to 68 are the class
// and path texts below. Whoever fills the item has to use these keys.
PString IndexTreeDisplayItemCustomC::getName() const { return text(2); }
PString IndexTreeDisplayItemCustomC::getClassificationName() const { return text(64); }
PString IndexTreeDisplayItemCustomC::getClassId() const { return text(65); }
PString IndexTreeDisplayItemCustomC::getRelPath() const { return text(66); }
PString IndexTreeDisplayItemCustomC::getResolvedPath() const { return text(67); }
PString IndexTreeDisplayItemCustomC::getCategoryName() const { return text(68); }
