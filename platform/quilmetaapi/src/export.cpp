// The one export of QuilMetaApi.so.
#include "QuilMetaApi/IMetaTreeApi.h"

#include "metaTreeStore.h"

namespace {

// When the library is unloaded its pointers to the nodes go with it: the store frees everything
// first. Constructed at load, so it is destroyed after every object the store made on first use.
struct unloadC {
  ~unloadC() { metastore::metaNodePoolC::destroyInstance(); }
} unload;

}  // namespace

extern "C" __attribute__((visibility("default"))) unsigned getIMetaTreeApi(IMetaTreeApi** api) {
  if (!api) return 1;
  *api = &metastore::metaTreeStore();
  return 0;
}
