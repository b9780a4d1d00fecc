// The one export of QuilMetaApi.so.
#include "QuilMetaApi/IMetaTreeApi.h"

#include "metaTreeStore.h"

extern "C" __attribute__((visibility("default"))) unsigned getIMetaTreeApi(IMetaTreeApi** api) {
  if (!api) return 1;
  *api = &metastore::metaTreeStore();
  return 0;
}
