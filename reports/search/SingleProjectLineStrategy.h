// One line (one variant row) of one catalog project: the current line of the host's selection.
#pragma once

#include "geomcore/IndexTreeNodeC.h"
#include "search/ItemIteratorStrategyI.h"

class SingleProjectLineStrategy : public ItemIteratorStrategyI {
 public:
  // A null node holds no item (count 0), so a run without a node searches nothing.
  SingleProjectLineStrategy(const PRefPtr<IndexTreeNodeC>& node, int lineId);

  int count() override;
  // On the first call the node's item, its display value 48 the line id, and its resolved path;
  // null on every later call.
  PRefPtr<IndexTreeDisplayItemI> next(QString& path) override;

 private:
  int position_ = -1;
  PRefPtr<IndexTreeNodeC> node_;
  int lineId_;
};
