// A list of catalog index nodes (not owned), in the order they were added.
#pragma once

#include <vector>

#include "geomcore/geomcoreExport.h"

class IndexTreeNodeC;

class QUILGEOMCORE_CLASS IndexTreeNodeListC {
 public:
  int count() const { return static_cast<int>(nodes_.size()); }
  bool isEmpty() const { return nodes_.empty(); }
  // The node at index, null outside the list.
  IndexTreeNodeC* at(int index) const {
    return index >= 0 && index < count() ? nodes_[static_cast<size_t>(index)] : nullptr;
  }
  IndexTreeNodeC* first() const { return at(0); }
  void append(IndexTreeNodeC* node) { nodes_.push_back(node); }
  std::vector<IndexTreeNodeC*>::const_iterator begin() const { return nodes_.begin(); }
  std::vector<IndexTreeNodeC*>::const_iterator end() const { return nodes_.end(); }

 private:
  std::vector<IndexTreeNodeC*> nodes_;
};
