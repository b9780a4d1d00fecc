// The custom storage, copy and operation passes that loading, saving, copying and detaching of
// neutral-model trees run. While no prototype is registered for an element of the tree they do
// nothing, and the plain store operations apply.
#pragma once

#include <cstdint>

#include "QuilMetaApi/IMetaTreeApi.h"

enum metaCustomKindE : int32_t {
  metaCustomStorage = 0,    // metaRegistryCustomStorage
  metaCustomCopy = 1,       // metaRegistryCustomCopy
  metaCustomOperation = 2,  // metaRegistryCustomOperation
};

// Whether an element of the chain from node (only the first key node of it when single), or an
// element below one, has a prototype in the registry of that kind.
bool metaHasCustomPrototypes(metaCustomKindE kind, metaTreePtrT node, int32_t single);
// The load passes over root (and its following siblings unless single).
void metaRunLoadPasses(metaTreePtrT root, int32_t single);
// A stored copy of root to write in its place, or null when the live tree is written; the
// caller releases the copy (a chain unless single).
metaTreePtrT metaPrepareSave(metaTreePtrT root, int32_t single);
// A parentless copy of node (and its following siblings unless single) made with the copy
// passes; owned by the caller.
metaTreePtrT metaCopyWithHooks(metaTreePtrT node, int32_t single);
// The pass that runs before node is detached from its tree.
void metaRunUnlinkPass(metaTreePtrT node);
