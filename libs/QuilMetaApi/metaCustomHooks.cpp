#include "QuilMetaApi/metaCustomHooks.h"

#include "QuilMetaApi/metaStoreOps.h"

void metaRunLoadPasses(metaTreePtrT, int32_t) {}

metaTreePtrT metaPrepareSave(metaTreePtrT, int32_t) { return nullptr; }

metaTreePtrT metaCopyWithHooks(metaTreePtrT node, int32_t single) {
  IMetaTreeApi* api = metaops::api();
  metaTreePtrT copy = nullptr;
  if (api && node) (void)(single ? api->copyNode(node, &copy) : api->copyChain(node, &copy));
  return copy;
}

void metaRunUnlinkPass(metaTreePtrT) {}
