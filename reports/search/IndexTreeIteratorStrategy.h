// Every visible project below a node of the catalog index tree: the projects directly in the
// root folder, or with recursive those of its visible sub-folders too, depth first in the
// children's order. A root that is no folder is taken itself, whether visible or not.
#pragma once

#include <QList>

#include "geomcore/IndexTreeNodeC.h"
#include "search/ItemIteratorStrategyI.h"

class IndexTreeIteratorStrategy : public ItemIteratorStrategyI {
 public:
  // Collects the projects now; a null root holds no items.
  IndexTreeIteratorStrategy(const PRefPtr<IndexTreeNodeC>& root, bool recursive);

  int count() override;
  // A new item of the next project, the native form of its resolved data path written into path.
  PRefPtr<IndexTreeDisplayItemI> next(QString& path) override;

 private:
  void collectNode(IndexTreeNodeC* node, bool recursive);

  QList<PRefPtr<IndexTreeNodeC>> nodes_;
  int position_ = 0;
};
