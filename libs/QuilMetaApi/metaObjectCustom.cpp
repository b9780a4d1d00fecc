/*
 * Routes the load, save, copy and unlink hooks of a tree element to the prototype registered for
 * its name. Each method hands metaForwardToPrototype a registry, this view, the answer for an
 * element without a prototype, and a lambda that calls the same hook on the prototype found. That
 * call is virtual, so a derived class changes a hook by overriding it and registering an object of
 * its own.
 */
#include "QuilMetaApi/metaObjectCustom.h"

#include "QuilMetaApi/metaClassRegistry.h"

int32_t metaObjectCustomStorageC::loadResolve(metaTreePtrT root) {
  return metaForwardToPrototype(metaRegistryCustomStorage, *this, 0,
                                [root](metaObjectCustomStorageC& p) { return p.loadResolve(root); });
}

metaTreePtrT metaObjectCustomStorageC::saveConvert(metaTreePtrT root) {
  return metaForwardToPrototype(metaRegistryCustomStorage, *this, metaTreePtrT{nullptr},
                                [root](metaObjectCustomStorageC& p) { return p.saveConvert(root); });
}

// For a MOCRC element this ends in metaObjectCRCC::savePrepare, which writes the checksum and
// answers 1.
int32_t metaObjectCustomStorageC::savePrepare(metaTreePtrT root) {
  return metaForwardToPrototype(metaRegistryCustomStorage, *this, 0,
                                [root](metaObjectCustomStorageC& p) { return p.savePrepare(root); });
}

int32_t metaObjectCustomStorageC::saveFinish(metaTreePtrT copyRoot) {
  return metaForwardToPrototype(metaRegistryCustomStorage, *this, 0,
                                [copyRoot](metaObjectCustomStorageC& p) { return p.saveFinish(copyRoot); });
}

int32_t metaObjectCustomStorageC::loadPrepare(metaTreePtrT root) {
  return metaForwardToPrototype(metaRegistryCustomStorage, *this, 0,
                                [root](metaObjectCustomStorageC& p) { return p.loadPrepare(root); });
}

int32_t metaObjectCustomStorageC::loadFinish(metaTreePtrT root) {
  return metaForwardToPrototype(metaRegistryCustomStorage, *this, 0,
                                [root](metaObjectCustomStorageC& p) { return p.loadFinish(root); });
}

// The copy hooks look in a registry of their own, so a prototype registered for storage alone has
// no effect here.
metaTreePtrT metaObjectCustomCopyC::copyConvert(metaTreePtrT sourceRoot) {
  return metaForwardToPrototype(metaRegistryCustomCopy, *this, metaTreePtrT{nullptr},
                                [sourceRoot](metaObjectCustomCopyC& p) { return p.copyConvert(sourceRoot); });
}

int32_t metaObjectCustomCopyC::copyPrepare(metaTreePtrT sourceRoot) {
  return metaForwardToPrototype(metaRegistryCustomCopy, *this, 0,
                                [sourceRoot](metaObjectCustomCopyC& p) { return p.copyPrepare(sourceRoot); });
}

// Takes the root of the finished copy, where the two hooks before it take the source's root.
int32_t metaObjectCustomCopyC::copyFinish(metaTreePtrT copyRoot) {
  return metaForwardToPrototype(metaRegistryCustomCopy, *this, 0,
                                [copyRoot](metaObjectCustomCopyC& p) { return p.copyFinish(copyRoot); });
}

// node is the top of the part being cut off, not necessarily this element.
int32_t metaObjectCustomOperationC::beforeUnlink(metaTreePtrT node) {
  return metaForwardToPrototype(metaRegistryCustomOperation, *this, 0,
                                [node](metaObjectCustomOperationC& p) { return p.beforeUnlink(node); });
}
