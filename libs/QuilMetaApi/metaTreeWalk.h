// Pre-order walk over a tree of the store without recursion, so that deep trees cannot exhaust
// the stack: each node, then its children's chain, then its next sibling.
#pragma once

#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/pageMem.h"

// Walks from start (alone when startAlone, else with its following siblings and their
// subtrees). visit(node) answers whether to walk the node's children. False when memory for the
// walk ran out, which ends it early.
template <class Visit>
bool metaWalkPreOrder(metaTreePtrT start, bool startAlone, Visit&& visit) {
  // The next sibling to come back to at each level below the current node.
  pageMemC<metaTreePtrT, 1024> pending;
  metaTreePtrT x = start;
  while (x) {
    const metaTreePtrT next = (x == start && startAlone) ? nullptr : metaops::nextSibling(x);
    const metaTreePtrT child = visit(x) ? metaops::firstChild(x) : nullptr;
    if (child) {
      if (next && !pending.add(next)) return false;
      x = child;
      continue;
    }
    x = next;
    while (!x && pending.count()) {
      x = pending[pending.count() - 1];
      pending.remove(pending.count() - 1);
    }
  }
  return true;
}
