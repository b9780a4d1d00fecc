// What the summary pages take from a report's root item: its result lines, and the line items
// they list again as the summary item's children.
#pragma once

#include "geomcore/IndexTreeDisplayItemI.h"
#include "items/IndexTreeDisplayItemChildrenRangeC.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"

// Every result line of a report root, whatever page window the page writer has set; another item
// answers its whole child list. Null for a null root or a root without list.
inline PRefPtr<IndexTreeDisplayItemListC> reportLinesOf(const PRefPtr<IndexTreeDisplayItemI>& root) {
  if (const auto* ranged = dynamic_cast<const IndexTreeDisplayItemChildrenRangeC*>(root.operator->()))
    return ranged->getAllChildren();
  return root ? root->getChildList(IndexTreeDisplayItemI::childsAll) : PRefPtr<IndexTreeDisplayItemListC>();
}

// The first source of a result line; null for an item that is no result line or a line without
// source.
inline PRefPtr<IndexTreeDisplayItemI> firstSourceOf(const IndexTreeDisplayItemI& line) {
  const auto* sourcesLine = dynamic_cast<const IndexTreeDisplayItemCustomSourcesC*>(&line);
  const PRefPtr<IndexTreeDisplayItemListC> sources =
      sourcesLine ? sourcesLine->getSources() : PRefPtr<IndexTreeDisplayItemListC>();
  return sources ? sources->getItem(0) : PRefPtr<IndexTreeDisplayItemI>();
}

// Lists an item of a result line (a source or a match) as the next child of a summary item and
// leaves the item's parent as it was: the summary item, which holds no parent of its children,
// is released once its page is written, while the lines keep the item for the pages after it.
inline void addSummaryChild(IndexTreeDisplayItemCustomC& summary,
                            const PRefPtr<IndexTreeDisplayItemI>& item) {
  if (!item) return;
  const PRefPtr<IndexTreeDisplayItemI> parent = item->getParent();
  summary.addChild(item);
  item->setParent(parent);
}
