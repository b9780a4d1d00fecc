// The classes of the custom hooks that run while trees are loaded, saved, copied and cut apart.
// Their operations in the base form forward to the prototype registered for the node's element
// name in the class's registry (metaRegistryCustomStorage, metaRegistryCustomCopy,
// metaRegistryCustomOperation) and answer 0 or null when there is none. Elements that need a hook
// (references, checksums) register a prototype of a class derived from one of these.
#pragma once

#include <cstdint>

#include "QuilMetaApi/metaObject.h"

class metaObjectCustomStorageC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  metaObjectCustomStorageC() = default;

  // Load passes: before, during and after resolving the tree's stored form.
  virtual int32_t loadResolve(metaTreePtrT root);
  // The stored form of this element for a copy written in place of the live tree; null: a plain
  // copy of the element and its converted children.
  virtual metaTreePtrT saveConvert(metaTreePtrT root);
  virtual int32_t savePrepare(metaTreePtrT root);
  virtual int32_t saveFinish(metaTreePtrT copyRoot);
  virtual int32_t loadPrepare(metaTreePtrT root);
  virtual int32_t loadFinish(metaTreePtrT root);
};

class metaObjectCustomCopyC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  metaObjectCustomCopyC() = default;

  // The copy of this element (standing for its subtree); null: a plain copy of the element and
  // its converted children.
  virtual metaTreePtrT copyConvert(metaTreePtrT sourceRoot);
  virtual int32_t copyPrepare(metaTreePtrT sourceRoot);
  virtual int32_t copyFinish(metaTreePtrT copyRoot);
};

class metaObjectCustomOperationC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  metaObjectCustomOperationC() = default;

  // Runs before node is detached from the tree that holds this element.
  virtual int32_t beforeUnlink(metaTreePtrT node);
};
