// Any text: the reader answers a tree or a positioned message and keeps nothing of a failed read.
// A tree it reads writes (both layouts) to text that reads back to an equal tree and writes the
// same bytes again. The same text is also read with bounds small enough for the seeds (and the
// fuzzer) to reach the string, key and node bounds, next to the real depth bound: a text the
// small bounds take reads equal under the real ones, and one the real bounds refuse, they refuse.
// Every chain of a tree it reads gives, asked by position, the nodes its sibling links give.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "metaNodePool.h"
#include "metaTextFormat.h"
#include "metaTreeStore.h"

namespace {

IMetaTreeApi& api() { return metastore::metaTreeStore(); }

void check(bool ok) {
  if (!ok) std::abort();
}

void releaseChain(metaTreePtrT node) {
  while (node) {
    metaTreePtrT next = nullptr;
    check(api().getNextSibling(node, &next) == 0);
    check(api().releaseNode(node) == 0);
    node = next;
  }
}

// The reader's bounds with strings, keys and node counts cut down.
const metastore::metaTextLimitsS& smallLimits() {
  static const metastore::metaTextLimitsS limits = [] {
    metastore::metaTextLimitsS l;
    l.maxStringBytes = 256;
    l.maxKeyBytes = 64;
    l.maxNodes = 512;
    return l;
  }();
  return limits;
}

// Reads under the small bounds; the root handle (null on failure, with a positioned message).
metaTreePtrT readSmall(std::string_view input) {
  std::string message;
  const uint32_t slot = metastore::metaReadText(input, smallLimits(), message);
  check(slot ? message.empty() : message.rfind("line ", 0) == 0);
  return slot ? metastore::metaNodePoolC::instance().handle(slot) : nullptr;
}

// Walks every chain of the tree (the top-level chain from top and each node's children) and asks
// each position of it, then the one past its end.
void checkPositions(metaTreePtrT top) {
  std::vector<metaTreePtrT> chains{top};
  while (!chains.empty()) {
    const metaTreePtrT start = chains.back();
    chains.pop_back();
    int32_t position = 0;
    for (metaTreePtrT node = start; node; ++position) {
      metaTreePtrT at = nullptr;
      check(api().childAt(start, position, &at) == 0 && at == node);
      metaTreePtrT child = nullptr;
      check(api().getFirstChild(node, &child) == 0);
      if (child) chains.push_back(child);
      check(api().getNextSibling(node, &node) == 0);
    }
    metaTreePtrT past = start;
    check(api().childAt(start, position, &past) == 0 && past == nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t before = metastore::metaTreeStoreStats().liveNodes;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  metaTreePtrT root = nullptr;
  metaTreePtrT small = readSmall(input);
  if (api().parseString(input, &root) != 0) {
    std::string message;
    check(api().getReadError(&message) == 0);
    check(root == nullptr && message.rfind("line ", 0) == 0);
    check(small == nullptr);
    check(metastore::metaTreeStoreStats().liveNodes == before);
    return 0;
  }
  checkPositions(root);
  if (small) {
    int32_t equal = 0;
    check(api().compareTrees(root, small, 0, &equal) == 0 && equal == 1);
    releaseChain(small);
  }
  for (int32_t option = 0; option < 2; ++option) {
    std::string first;
    check(api().writeString(root, &first, 0, option) == 0);
    metaTreePtrT again = nullptr;
    check(api().parseString(first, &again) == 0);
    int32_t equal = 0;
    check(api().compareTrees(root, again, 0, &equal) == 0 && equal == 1);
    std::string second;
    check(api().writeString(again, &second, 0, option) == 0);
    check(first == second);
    releaseChain(again);
  }
  releaseChain(root);
  check(metastore::metaTreeStoreStats().liveNodes == before);
  return 0;
}
