/*
 * Narrows the child list of the base class to a window. The list built for it is kept in range_,
 * which setRange and reset drop, while getAllChildren and countAllChildren ask the base class
 * directly and so ignore the window.
 */
#include "items/IndexTreeDisplayItemChildrenRangeC.h"

#include <algorithm>

IndexTreeDisplayItemChildrenRangeC::IndexTreeDisplayItemChildrenRangeC(int first, int end, bool keepList)
    : first_(first), end_(end), keepList_(keepList) {}

PRefPtr<IndexTreeDisplayItemListC> IndexTreeDisplayItemChildrenRangeC::getChildList(
    ChildVisiblity visibility) const {
  if (range_ && keepList_) return range_;
  const PRefPtr<IndexTreeDisplayItemListC> children = IndexTreeDisplayItemCustomC::getChildList(visibility);
  // A new list each time, so one handed out earlier keeps its items.
  range_ = PRefPtr<IndexTreeDisplayItemListC>(new IndexTreeDisplayItemListC());
  if (!children) return range_;
  const int count = children->count();
  // With 10 children, the window [8, 12) ends at 10 and gives items 8 and 9.
  const int end = end_ == 0 ? count : std::min(end_, count);
  // A window starting before the first child starts at it: the list never holds a null item.
  for (int i = std::max(first_, 0); i < end; ++i) range_->addItem(children->getItem(i));
  return range_;
}

void IndexTreeDisplayItemChildrenRangeC::reset() { range_.reset(); }

void IndexTreeDisplayItemChildrenRangeC::setRange(int first, int end) {
  first_ = first;
  end_ = end;
  range_.reset();
}

PRefPtr<IndexTreeDisplayItemListC> IndexTreeDisplayItemChildrenRangeC::getAllChildren() const {
  return IndexTreeDisplayItemCustomC::getChildList(childsAll);
}

int IndexTreeDisplayItemChildrenRangeC::countAllChildren() const {
  const PRefPtr<IndexTreeDisplayItemListC> children = getAllChildren();
  return children ? children->count() : 0;
}
