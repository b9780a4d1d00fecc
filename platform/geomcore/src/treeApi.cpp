#include "treeApi.h"

#include <cstdlib>

// The tree store's export.
extern "C" getIMetaTreeApiFn getIMetaTreeApi;

IMetaTreeApi& geomcoreTreeApi() {
  static IMetaTreeApi* const api = [] {
    IMetaTreeApi* store = nullptr;
    if (getIMetaTreeApi(&store) != 0 || !store) std::abort();  // it answers for any non-null argument
    return store;
  }();
  return *api;
}

treeChainC::~treeChainC() {
  IMetaTreeApi& api = geomcoreTreeApi();
  metaTreePtrT node = first_;
  while (node) {
    metaTreePtrT next = nullptr;
    if (api.getNextSibling(node, &next) != 0 || api.releaseNode(node) != 0) return;
    node = next;
  }
}
