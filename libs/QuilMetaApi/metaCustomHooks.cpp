#include "QuilMetaApi/metaCustomHooks.h"

#include <string>

#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaObjectCustom.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

const metaObjClassRegistryC* registryOf(metaCustomKindE kind) {
  switch (kind) {
    case metaCustomStorage:
      return metaRegistryCustomStorage;
    case metaCustomCopy:
      return metaRegistryCustomCopy;
    case metaCustomOperation:
      return metaRegistryCustomOperation;
  }
  return nullptr;
}

bool hasPrototypes(const metaObjClassRegistryC& registry, metaTreePtrT node, bool single, std::string& key) {
  for (metaTreePtrT x = node; x; x = metaops::nextSibling(x)) {
    // Value nodes have no children and do not count as the one node of a single walk.
    if (!metaops::keyTextInto(x, key)) continue;
    if (registry.find(key)) return true;
    if (hasPrototypes(registry, metaops::firstChild(x), false, key)) return true;
    if (single) return false;
  }
  return false;
}

// One pass of an integer hook: for each node of the chain from start (the first alone when
// single), first its children's chain, then the hook on a view of the node. Answers the sum.
template <class View, class Hook>
int64_t runPass(metaTreePtrT start, bool single, Hook& hook) {
  int64_t sum = 0;
  for (metaTreePtrT x = start; x; x = single ? nullptr : metaops::nextSibling(x)) {
    sum += runPass<View>(metaops::firstChild(x), false, hook);
    View view(x, false);
    sum += hook(view);
  }
  return sum;
}

// The converted copy of the chain from start (the first node alone when single): the hook's
// answer for a node stands for its subtree; without one the node is cloned and its children
// converted below the clone. With parent, each copy becomes parent's last child as soon as it is
// made (linking a long parentless chain at its end would walk the chain each time); without, the
// copies form a parentless chain. Answers the first copy; null when the store failed, and then
// nothing made stays (below a parent, the caller releases the parent with what it holds).
template <class View, class Hook>
metaTreePtrT convertedCopy(metaTreePtrT start, bool single, Hook& hook, metaTreePtrT parent = nullptr) {
  IMetaTreeApi* api = metaops::api();
  if (!api) return nullptr;
  metaTreePtrT head = nullptr;
  metaTreePtrT last = nullptr;
  bool failed = false;
  for (metaTreePtrT x = start; x && !failed; x = single ? nullptr : metaops::nextSibling(x)) {
    View view(x, false);
    metaTreePtrT produced = hook(view);
    if (!produced) {
      failed = api->cloneNode(x, &produced) != 0;
      metaTreePtrT first = failed ? nullptr : metaops::firstChild(x);
      if (first) failed = !convertedCopy<View>(first, false, hook, produced);
    }
    if (!failed) {
      if (parent) {
        failed = !metaops::appendChild(produced, parent);
      } else if (last) {
        failed = api->linkAfter(produced, last) != 0;
      }
    }
    if (failed) {
      metaops::release(produced);
    } else {
      if (!head) head = produced;
      last = produced;
    }
  }
  // A partial copy is no copy.
  if (failed) {
    if (!parent) metaops::releaseChain(head);
    return nullptr;
  }
  return head;
}

}  // namespace

bool metaHasCustomPrototypes(metaCustomKindE kind, metaTreePtrT node, int32_t single) {
  const metaObjClassRegistryC* registry = registryOf(kind);
  if (!registry || !registry->count() || !node) return false;
  std::string key;
  return hasPrototypes(*registry, node, single != 0, key);
}

void metaRunLoadPasses(metaTreePtrT root, int32_t single) {
  if (!metaHasCustomPrototypes(metaCustomStorage, root, single)) return;
  auto prepare = [root](metaObjectCustomStorageC& v) { return v.loadPrepare(root); };
  auto resolve = [root](metaObjectCustomStorageC& v) { return v.loadResolve(root); };
  auto finish = [root](metaObjectCustomStorageC& v) { return v.loadFinish(root); };
  runPass<metaObjectCustomStorageC>(root, single, prepare);
  runPass<metaObjectCustomStorageC>(root, single, resolve);
  runPass<metaObjectCustomStorageC>(root, single, finish);
}

namespace {

// A prepare pass over the source, the converted copy, and a finish pass over the copy, with the
// hooks of View given as member functions.
template <class View>
metaTreePtrT hookedCopy(metaTreePtrT source, int32_t single, int32_t (View::*prepare)(metaTreePtrT),
                        metaTreePtrT (View::*convert)(metaTreePtrT), int32_t (View::*finish)(metaTreePtrT)) {
  auto prepareOne = [=](View& v) { return (v.*prepare)(source); };
  runPass<View>(source, single, prepareOne);
  auto convertOne = [=](View& v) { return (v.*convert)(source); };
  metaTreePtrT copy = convertedCopy<View>(source, single, convertOne);
  if (!copy) return nullptr;
  auto finishOne = [=](View& v) { return (v.*finish)(copy); };
  runPass<View>(copy, single, finishOne);
  return copy;
}

}  // namespace

metaTreePtrT metaPrepareSave(metaTreePtrT root, int32_t single) {
  if (!metaHasCustomPrototypes(metaCustomStorage, root, single)) return nullptr;
  return hookedCopy<metaObjectCustomStorageC>(root, single, &metaObjectCustomStorageC::savePrepare,
                                              &metaObjectCustomStorageC::saveConvert,
                                              &metaObjectCustomStorageC::saveFinish);
}

metaTreePtrT metaCopyWithHooks(metaTreePtrT node, int32_t single) {
  IMetaTreeApi* api = metaops::api();
  if (!api || !node) return nullptr;
  if (!metaHasCustomPrototypes(metaCustomCopy, node, single)) {
    metaTreePtrT copy = nullptr;
    (void)(single ? api->copyNode(node, &copy) : api->copyChain(node, &copy));
    return copy;
  }
  return hookedCopy<metaObjectCustomCopyC>(node, single, &metaObjectCustomCopyC::copyPrepare,
                                           &metaObjectCustomCopyC::copyConvert,
                                           &metaObjectCustomCopyC::copyFinish);
}

void metaRunUnlinkPass(metaTreePtrT node) {
  metaTreePtrT top = metaops::rootOf(node);
  if (!metaHasCustomPrototypes(metaCustomOperation, top, 1)) return;
  auto before = [node](metaObjectCustomOperationC& v) { return v.beforeUnlink(node); };
  runPass<metaObjectCustomOperationC>(top, true, before);
}
