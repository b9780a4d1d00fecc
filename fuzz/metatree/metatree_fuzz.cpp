// Any text: the reader answers a tree or a positioned message and keeps nothing of a failed read.
// A tree it reads writes (both layouts) to text that reads back to an equal tree and writes the
// same bytes again.
#include <cstdint>
#include <cstdlib>
#include <string>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t before = metastore::metaTreeStoreStats().liveNodes;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  metaTreePtrT root = nullptr;
  if (api().parseString(input, &root) != 0) {
    std::string message;
    check(api().getReadError(&message) == 0);
    check(root == nullptr && message.rfind("line ", 0) == 0);
    check(metastore::metaTreeStoreStats().liveNodes == before);
    return 0;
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
