// One line of a report: the items found for one searched part are its children, the searched part
// itself is its source (a list, apart from the children).
#pragma once

#include <memory>

#include "QuilCore/loader/mzComBase.h"
#include "geomcore/IndexTreeDisplayItemI.h"

class IndexTreeDisplayItemCustomSourcesCPrivate;

class IndexTreeDisplayItemCustomSourcesC : public IndexTreeDisplayItemCustomC, public PMemManager {
 public:
  IndexTreeDisplayItemCustomSourcesC();
  ~IndexTreeDisplayItemCustomSourcesC() override;

  // Appends the item to the source list (it does not become a child). Any thread.
  void addSource(const PRefPtr<IndexTreeDisplayItemI>& item);
  // The source list, made empty on first use: every call answers the same list, never null. The
  // list is shared, not copied. Any thread.
  PRefPtr<IndexTreeDisplayItemListC> getSources() const;

 private:
  std::unique_ptr<IndexTreeDisplayItemCustomSourcesCPrivate> d_;
};

// Marks a result line: with mark true the item's display value 40 becomes 1; with false nothing
// happens. The item must not be null.
void setDisplayMark(IndexTreeDisplayItemI* item, bool mark);
