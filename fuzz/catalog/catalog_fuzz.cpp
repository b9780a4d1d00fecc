// Any text: the catalog reader answers an index with a root and no message, or an index without
// nodes and a message. A read index finds each of its nodes by its tree path and by its
// classification and class id, and reads the same text to the same dump again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "geomcore/geomcoreCatalog.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogText(input, "/fixtures");
  if (!index->getRoot()) {
    check(!index->getMessage().empty() && index->getAllNodes().empty());
    return 0;
  }
  check(index->getMessage().empty() && index->getAllNodes().front() == index->getRoot());
  for (IndexTreeNodeC* node : index->getAllNodes()) {
    check(index->findNode(node->getBaseTreePath()) == node);
    if (node->getClassification().isEmpty()) continue;
    bool found = false;
    for (IndexTreeNodeC* match : index->findNodesByClassId(node->getClassification(), node->getClassId()))
      found = found || match == node;
    check(found);
  }
  const std::string dump = geomcoreDumpCatalog(*index);
  check(!dump.empty() && geomcoreDumpCatalog(*geomcoreReadCatalogText(input, "/fixtures")) == dump);
  return 0;
}
