// The tree store (QuilMetaApi.so, linked through $ORIGIN) as the fixture reader and the dump use it.
#pragma once

#include "QuilMetaApi/IMetaTreeApi.h"

// The store's interface; it lives as long as the library.
IMetaTreeApi& geomcoreTreeApi();

// Releases a top-level chain of the store (every node from first to the chain's end) when it
// goes, so that nothing of a tree stays on any way out.
class treeChainC {
 public:
  explicit treeChainC(metaTreePtrT first = nullptr) : first_(first) {}
  ~treeChainC();
  treeChainC(const treeChainC&) = delete;
  treeChainC& operator=(const treeChainC&) = delete;
  metaTreePtrT get() const { return first_; }

 private:
  metaTreePtrT first_;
};
