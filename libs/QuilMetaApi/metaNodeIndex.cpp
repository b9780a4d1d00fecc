/*
 * Maps node handles and tags to pre-order positions and back. A rebuild walks the tree once into a
 * node list, then sorts two lists of positions, by handle and by tag, which the lookups search by
 * halving. Every lookup goes through rebuild first, so collection happens on demand, and a
 * recorded change stamp tells whether the lists still hold.
 */
#include "QuilMetaApi/metaNodeIndex.h"

#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaTreeWalk.h"

namespace {

// Shell sort of positions by key, gaps 1, 4, 13, ... (3h + 1), from the first one not below
// count / 9.
template <class Key>
void shellSort(pageMemC<uint32_t, metaNodeIndexC::kPageSize>& order, Key key) {
  const uint32_t n = order.count();
  // For 100 entries n / 9 is 11, so the gaps run 13, 4, 1; the last pass, with gap 1, leaves the
  // list fully sorted.
  uint32_t gap = 1;
  while (gap < n / 9) gap = 3 * gap + 1;
  for (; gap > 0; gap /= 3) {
    for (uint32_t i = gap; i < n; ++i) {
      const uint32_t moving = order[i];
      const auto movingKey = key(moving);
      uint32_t j = i;
      while (j >= gap && key(order[j - gap]) > movingKey) {
        order[j] = order[j - gap];
        j -= gap;
      }
      order[j] = moving;
    }
  }
}

uintptr_t handleValue(metaTreePtrT node) { return reinterpret_cast<uintptr_t>(node); }

}  // namespace

void metaNodeIndexC::clearLists() {
  nodes_.removeAll();
  byHandle_.removeAll();
  byTag_.removeAll();
  tagOf_.removeAll();
}

void metaNodeIndexC::setRoot(metaTreePtrT root) {
  root_ = root;
  clearLists();
  stamp_ = -1;
}

void metaNodeIndexC::rebuild(bool force) {
  IMetaTreeApi* api = metaops::api();
  if (!root_ || !api) return;
  // Without force a built index is kept even if the tree has changed since; -1 marks that none is
  // built.
  if (!force && stamp_ != -1) return;
  int64_t stamp = -1;
  (void)api->getChangeStamp(&stamp);
  if (stamp == stamp_) return;

  clearLists();
  // After the first node that cannot be added the walk adds none and descends no further.
  bool added = true;
  const bool walked = metaWalkPreOrder(root_, false, [&](metaTreePtrT x) {
    added = added && nodes_.add(x);
    return added;
  });
  bool complete = walked && added;

  const uint32_t n = nodes_.count();
  for (uint32_t k = 0; k < n && complete; ++k) complete = byHandle_.add(k);
  // Each tag is read once; the sort and the searches compare the copies.
  for (uint32_t k = 0; k < n && complete; ++k) {
    intptr_t tag = 0;
    (void)api->getTag(nodes_[k], &tag);
    // Every node gets an entry in tagOf_, keeping it parallel to nodes_, but tag 0 means untagged
    // and stays out of byTag_, so a search for tag 0 finds nothing.
    complete = tagOf_.add(tag) && (tag == 0 || byTag_.add(k));
  }
  if (!complete) {
    // Out of memory: no index; the next lookup collects anew.
    setRoot(root_);
    return;
  }
  shellSort(byHandle_, [this](uint32_t p) { return handleValue(nodes_[p]); });
  shellSort(byTag_, [this](uint32_t p) { return tagOf_[p]; });
  stamp_ = stamp;
}

metaTreePtrT metaNodeIndexC::nodeAt(int32_t position, bool force) {
  rebuild(force);
  // Position 0 wraps to the largest unsigned value and negative ones to nearly that, so the single
  // bound check below rejects them too.
  const uint32_t at = static_cast<uint32_t>(position) - 1u;
  return at < nodes_.count() ? nodes_[at] : nullptr;
}

int32_t metaNodeIndexC::positionOf(metaTreePtrT node, bool force) {
  rebuild(force);
  if (!node) return 0;
  const uintptr_t wanted = handleValue(node);
  uint32_t lo = 0;
  uint32_t hi = byHandle_.count();
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (handleValue(nodes_[byHandle_[mid]]) < wanted) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // The search stops at the first handle not below the wanted one, which may be a different node
  // or the end, hence both checks.
  if (lo < byHandle_.count() && nodes_[byHandle_[lo]] == node) return static_cast<int32_t>(byHandle_[lo]) + 1;
  return 0;
}

metaTreePtrT metaNodeIndexC::findByTag(intptr_t tag, bool force) {
  rebuild(force);
  uint32_t lo = 0;
  uint32_t hi = byTag_.count();
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (tagOf_[byTag_[mid]] < tag) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // When several nodes share a tag, the one answered need not be the earliest in the tree, because
  // the sort does not keep equal tags in order.
  if (lo < byTag_.count() && tagOf_[byTag_[lo]] == tag) return nodes_[byTag_[lo]];
  return nullptr;
}

metaTreePtrT& metaCurrentRoot() {
  static metaPerThreadTableC<metaTreePtrT> roots;
  return roots.get();
}

metaNodeIndexC& metaCurrentNodeIndex() {
  static metaPerThreadTableC<metaNodeIndexC> indexes;
  return indexes.get();
}
