/*
 * Yields a single display item for one tree node, marked with the given line id, and nothing after
 * it.
 */
#include "search/SingleProjectLineStrategy.h"

#include "items/displayKeys.h"

SingleProjectLineStrategy::SingleProjectLineStrategy(const PRefPtr<IndexTreeNodeC>& node, int lineId)
    : node_(node), lineId_(lineId) {}

int SingleProjectLineStrategy::count() { return node_ ? 1 : 0; }

PRefPtr<IndexTreeDisplayItemI> SingleProjectLineStrategy::next(QString& path) {
  // The position starts at -1, so only the first call raises it to 0; later calls leave path
  // untouched.
  if (++position_ != 0 || !node_) return PRefPtr<IndexTreeDisplayItemI>();
  const PRefPtr<IndexTreeDisplayItemI> item(new IndexTreeDisplayItemC(node_.data()));
  item->setDisplayValue(displayIndex(displayKeys::lineId), QVariant(lineId_));
  path = item->getResolvedPath().toQString();
  return item;
}
