// The root item of a report: its children are the report's lines, and its child list can be held
// to a window of them so that the page writer expands one page of lines at a time. The window is
// [first, end); an end of 0 stands for every child from the first on, so a root made with
// (0, 0, ...) answers all its lines until the page writer sets a window. The range operations take
// no lock: one thread at a time.
#pragma once

#include "QuilCore/loader/mzComBase.h"
#include "geomcore/IndexTreeDisplayItemI.h"

class IndexTreeDisplayItemChildrenRangeC : public IndexTreeDisplayItemCustomC, public PMemManager {
 public:
  // keepList: a window once built is answered again until setRange or reset drops it.
  IndexTreeDisplayItemChildrenRangeC(int first, int end, bool keepList);

  // The children in the window, a list of its own (references to the children, never null); with
  // the keep-list flag the visibility of the first call after a drop decides until the next.
  PRefPtr<IndexTreeDisplayItemListC> getChildList(ChildVisiblity visibility) const override;
  // Drops the window's list; the next getChildList builds it anew.
  void reset() override;

  // Sets the window and drops its list.
  void setRange(int first, int end);
  // Every child, whatever the window.
  PRefPtr<IndexTreeDisplayItemListC> getAllChildren() const;
  // The number of every child.
  int countAllChildren() const;

 private:
  mutable PRefPtr<IndexTreeDisplayItemListC> range_;
  int first_;
  int end_;
  bool keepList_;
};
