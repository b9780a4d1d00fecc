/*
 * Searches sibling chains depth first, with a comparison object deciding which nodes count.
 * Finding and counting share one recursive walk: finding stops at the first accepted node,
 * counting runs to the end. Keys compare in the store's text form.
 */
#include "QuilMetaApi/metaNodeCompare.h"

#include "QuilMetaApi/metaStoreOps.h"

metaNodeCompareKeyC::metaNodeCompareKeyC(const mzComStringC& key) : key_(metaops::utf8(key)) {}

bool metaNodeCompareKeyC::compare(metaTreePtrT node) {
  return metaops::keyTextInto(node, scratch_) && scratch_ == key_;
}

metaNodeCompareKeyNrC::metaNodeCompareKeyNrC(const mzComStringC& key, int32_t remaining)
    : key_(key), remaining_(remaining) {}

// Order matters: nodes with another key must not count down. With remaining 2, the first two
// matches answer false and the third true.
bool metaNodeCompareKeyNrC::compare(metaTreePtrT node) {
  if (!key_.compare(node)) return false;
  if (remaining_ <= 0) return true;
  --remaining_;
  return false;
}

namespace {

// Visits the walk of metaFindNode; stops when visit answers true and then answers that node.
template <class Visit>
metaTreePtrT walkChain(metaTreePtrT start, int32_t depth, Visit& visit) {
  for (metaTreePtrT node = start; node; node = metaops::nextSibling(node)) {
    if (visit(node)) return node;
    if (depth != 0) {
      // A negative depth passes down unchanged, so it never reaches the 0 that stops the descent.
      if (metaTreePtrT found = walkChain(metaops::firstChild(node), depth < 0 ? depth : depth - 1, visit)) {
        return found;
      }
    }
  }
  return nullptr;
}

}  // namespace

metaTreePtrT metaFindNode(metaTreePtrT start, metaNodeCompareInterfaceC& comparison, int32_t depth) {
  auto visit = [&comparison](metaTreePtrT node) { return comparison.compare(node); };
  return walkChain(start, depth, visit);
}

int32_t metaCountNodes(metaTreePtrT start, metaNodeCompareInterfaceC& comparison, int32_t depth) {
  int32_t count = 0;
  auto visit = [&comparison, &count](metaTreePtrT node) {
    if (comparison.compare(node)) ++count;
    // Answering false even for a match keeps the walk going to the end.
    return false;
  };
  walkChain(start, depth, visit);
  return count;
}

metaTreePtrT metaFindNodeByKey(metaTreePtrT start, const mzComStringC& key, int32_t depth) {
  metaNodeCompareKeyC comparison(key);
  return metaFindNode(start, comparison, depth);
}
