// References (MOREF): an element whose REFTRGPTR child names another node of the same tree. A live
// tree holds the target's node handle (0: none); the stored form that a save writes holds the
// target's 1-based position in the pre-order of the saved tree (0: none), so that a reference
// survives saving, loading, copying and cutting out of subtrees. The hooks keep the two forms
// apart; they run on shared prototypes, so passes over trees with references run on one thread
// at a time.
#pragma once

#include <cstdint>

#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaObjBinData.h"
#include "QuilMetaApi/metaObjectCustom.h"

class metaObjectRefC : public metaObjectCustomStorageC,
                       public metaObjectCustomCopyC,
                       public metaObjectCustomOperationC {
 public:
  // Tags of the registering constructors of the three prototypes, which register the storage,
  // copy and operation part under "MOREF" at level 3.
  struct registerStoragePrototype {};
  struct registerCopyPrototype {};
  struct registerOperationPrototype {};

  metaObjectRefC() = default;
  metaObjectRefC(metaTreePtrT node, bool owns)
      : metaObjectVirtualDataBaseC(node, owns),
        metaObjectCustomStorageC(node, owns),
        metaObjectCustomCopyC(node, owns),
        metaObjectCustomOperationC(node, owns) {}
  metaObjectRefC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjectVirtualDataBaseC(other, ownership),
        metaObjectCustomStorageC(other, ownership),
        metaObjectCustomCopyC(other, ownership),
        metaObjectCustomOperationC(other, ownership) {}
  metaObjectRefC(const metaObjectRefC& other)
      : metaObjectRefC(static_cast<const metaObjectVirtualDataBaseC&>(other), -1) {}
  metaObjectRefC& operator=(const metaObjectRefC& other) {
    assign(other);
    return *this;
  }
  explicit metaObjectRefC(registerStoragePrototype);
  explicit metaObjectRefC(registerCopyPrototype);
  explicit metaObjectRefC(registerOperationPrototype);
  // A prototype frees the registry it registered in first.
  ~metaObjectRefC() override;

  static constexpr const char* elementKey = "MOREF";
  static mzComStringC getElementKey() { return mzComStringC(elementKey); }

  // The REFTRGPTR child, created when missing.
  mRefTargetPtrC getTargetPtr() const;
  // Stores the handle (handle width, SIZE 8 here), or an integer (SIZE 4; 0 clears).
  void setTarget(metaTreePtrT node) const;
  void setTargetId(int32_t id) const;
  // The first 4 stored bytes as an integer; 0 without data.
  int32_t getTargetId() const;
  // The stored value as a handle (a shorter value fills the low bytes), null for 0. With validate
  // only a node of the reference's own tree (below its top node) counts.
  metaTreePtrT resolveTarget(bool validate) const;

  // Storage hooks.
  int32_t loadResolve(metaTreePtrT root) override;
  metaTreePtrT saveConvert(metaTreePtrT root) override;
  int32_t savePrepare(metaTreePtrT root) override;
  int32_t loadPrepare(metaTreePtrT root) override;
  // Copy hooks; copyConvert gives no replacement, so the reference is copied like any node.
  metaTreePtrT copyConvert(metaTreePtrT sourceRoot) override;
  int32_t copyPrepare(metaTreePtrT sourceRoot) override;
  int32_t copyFinish(metaTreePtrT copyRoot) override;
  // Clears the reference when exactly one of it and its target lies in the subtree being cut
  // out, or when it has no target (a value the store refuses counts as none).
  int32_t beforeUnlink(metaTreePtrT node) override;

 private:
  // The registry a prototype registered in; null for every other view.
  metaObjClassRegistryC** registry_ = nullptr;
};
