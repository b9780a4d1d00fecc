// The children of a node handed to the tree reader one by one, for the handlers of containers (a
// part's item list, a drilling's history) that build their children in document order.
#pragma once

#include "QuilMetaApi/IMetaTreeApi.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"

// Every child of node that accept(child) takes goes to reader.exeNode(child, data, 0), in order;
// the others are passed over. An executed child may replace itself in the tree (a pattern resolved
// into its copies releases its own node): the walk then goes on from the child before it, at what
// took its place. A null node has no children.
template <class Accept>
void executeChildrenOf(metaReaderC& reader, metaTreePtrT node, void* data, Accept&& accept) {
  metaTreePtrT previous = nullptr;
  for (metaTreePtrT child = node ? metaops::firstChild(node) : nullptr; child;) {
    if (accept(child)) reader.exeNode(child, data, 0);
    const metaTreePtrT now = previous ? metaops::nextSibling(previous) : metaops::firstChild(node);
    if (now == child) {
      previous = child;
      child = metaops::nextSibling(child);
    } else {
      child = now;
    }
  }
}

// Every child of node.
inline void executeChildrenOf(metaReaderC& reader, metaTreePtrT node, void* data) {
  executeChildrenOf(reader, node, data, [](metaTreePtrT) { return true; });
}
