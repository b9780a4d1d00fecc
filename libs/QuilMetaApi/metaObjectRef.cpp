/*
 * Keeps a reference from one tree node to another valid while trees are saved, loaded, copied and
 * cut. In a live tree the target data holds the node's handle; in the stored form it holds a
 * 4-byte position. saveConvert turns handle into position and loadResolve turns it back, while
 * copies are matched through tags set in copyPrepare and looked up in copyFinish. These steps
 * share the thread's node index, which the prepare hooks invalidate, so a prepare hook has to run
 * before the pass that uses the index.
 */
#include "QuilMetaApi/metaObjectRef.h"

#include <cstring>

#include "QuilMetaApi/metaNodeIndex.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

constexpr const char* kRefKey = metaObjectRefC::elementKey;
constexpr int32_t kRefLevel = 3;
constexpr int32_t kHandleBytes = static_cast<int32_t>(sizeof(uintptr_t));

// Lowest byte first whatever the machine: 0x0102 with n 4 gives 02 01 00 00.
void storeLittleEndian(uint64_t value, uint8_t* bytes, int32_t n) {
  for (int32_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>(value >> (8 * k));
}

uint64_t readLittleEndian(const uint8_t* bytes, int32_t n) {
  uint64_t value = 0;
  for (int32_t k = 0; k < n; ++k) value |= uint64_t{bytes[k]} << (8 * k);
  return value;
}

// The calling thread's node index, rooted at root; a pass's first reference re-roots it.
metaNodeIndexC& indexRootedAt(metaTreePtrT root) {
  metaTreePtrT& current = metaCurrentRoot();
  metaNodeIndexC& index = metaCurrentNodeIndex();
  // The index is rebuilt only when the root differs, so edits under the same root go unnoticed
  // until a prepare hook sets the current root to null.
  if (current != root) {
    index.setRoot(root);
    current = root;
  }
  return index;
}

// Answers whether node lies in root's subtree; false also when the store refuses either handle.
bool storeSaysInside(metaTreePtrT root, metaTreePtrT node, bool& refused) {
  IMetaTreeApi* api = metaops::api();
  int32_t inside = 0;
  refused = !api || api->isInside(root, node, 1, &inside) != 0;
  return !refused && inside != 0;
}

// One object per registry, since each prototype remembers a single registry_ to give up in its
// destructor.
metaObjectRefC gRefStoragePrototype{metaObjectRefC::registerStoragePrototype{}};
metaObjectRefC gRefCopyPrototype{metaObjectRefC::registerCopyPrototype{}};
metaObjectRefC gRefOperationPrototype{metaObjectRefC::registerOperationPrototype{}};

}  // namespace

metaObjectRefC::metaObjectRefC(registerStoragePrototype) : registry_(&metaRegistryCustomStorage) {
  // The cast selects the base part that this registry's hooks are called on; the class has one
  // such part for each registry.
  registerPrototypeUtf8(metaRegistryCustomStorage, kRefKey, static_cast<metaObjectCustomStorageC*>(this),
                        kRefLevel);
}

metaObjectRefC::metaObjectRefC(registerCopyPrototype) : registry_(&metaRegistryCustomCopy) {
  registerPrototypeUtf8(metaRegistryCustomCopy, kRefKey, static_cast<metaObjectCustomCopyC*>(this),
                        kRefLevel);
}

metaObjectRefC::metaObjectRefC(registerOperationPrototype) : registry_(&metaRegistryCustomOperation) {
  registerPrototypeUtf8(metaRegistryCustomOperation, kRefKey, static_cast<metaObjectCustomOperationC*>(this),
                        kRefLevel);
}

metaObjectRefC::~metaObjectRefC() {
  if (registry_) destroyRegistry(*registry_);
}

mRefTargetPtrC metaObjectRefC::getTargetPtr() const {
  return mRefTargetPtrC(getSafeAttr(mRefTargetPtrC::getClassKey()), false);
}

void metaObjectRefC::setTarget(metaTreePtrT node) const {
  uint8_t bytes[kHandleBytes];
  // A null node becomes zero bytes, which resolveTarget reads back as null.
  storeLittleEndian(reinterpret_cast<uintptr_t>(node), bytes, kHandleBytes);
  getTargetPtr().setData(bytes, kHandleBytes, 0);
}

void metaObjectRefC::setTargetId(int32_t id) const {
  uint8_t bytes[4];
  storeLittleEndian(static_cast<uint32_t>(id), bytes, 4);
  getTargetPtr().setData(bytes, 4, 0);
}

int32_t metaObjectRefC::getTargetId() const {
  if (!isValidObj()) return 0;
  uint8_t bytes[kHandleBytes] = {};
  if (getTargetPtr().getData(bytes, kHandleBytes) <= 0) return 0;
  // Only the low four bytes count, so the result is an id only while the data is in stored form.
  return static_cast<int32_t>(static_cast<uint32_t>(readLittleEndian(bytes, 4)));
}

metaTreePtrT metaObjectRefC::resolveTarget(bool validate) const {
  if (!isValidObj()) return nullptr;
  uint8_t bytes[kHandleBytes] = {};
  const int32_t n = getTargetPtr().getData(bytes, kHandleBytes);
  if (n <= 0) return nullptr;
  auto* target = reinterpret_cast<metaTreePtrT>(static_cast<uintptr_t>(readLittleEndian(bytes, n)));
  // Without validation the answer is just the recorded value and may belong to another tree or to
  // a node that is gone; callers may compare it but not follow it.
  if (!target || !validate) return target;
  bool refused = false;
  return storeSaysInside(getRoot(), target, refused) ? target : nullptr;
}

int32_t metaObjectRefC::savePrepare(metaTreePtrT) {
  // The tree may have changed since the last pass although its root handle is the same, and old
  // positions would then be written.
  metaCurrentRoot() = nullptr;
  return 1;
}

metaTreePtrT metaObjectRefC::saveConvert(metaTreePtrT root) {
  IMetaTreeApi* api = metaops::api();
  if (!api || !isValidObj()) return nullptr;
  metaNodeIndexC& index = indexRootedAt(root);
  const int32_t position = index.positionOf(resolveTarget(true), false);
  metaTreePtrT stored = nullptr;
  if (api->copyNode(getThis(), &stored) != 0) return nullptr;
  // The id goes into the copy alone; the live reference keeps its handle.
  metaObjectRefC(stored, false).setTargetId(position);
  return stored;
}

int32_t metaObjectRefC::loadPrepare(metaTreePtrT) {
  metaCurrentRoot() = nullptr;
  return 1;
}

int32_t metaObjectRefC::loadResolve(metaTreePtrT root) {
  if (!isValidObj()) return 0;
  metaNodeIndexC& index = indexRootedAt(root);
  // The id is read before setTarget overwrites the same data. A second run would take part of a
  // handle for an id.
  setTarget(index.nodeAt(getTargetId(), false));
  return 1;
}

// The plain copy carries the old handle along, which copyFinish needs.
metaTreePtrT metaObjectRefC::copyConvert(metaTreePtrT) { return nullptr; }

int32_t metaObjectRefC::copyPrepare(metaTreePtrT) {
  metaCurrentRoot() = nullptr;
  IMetaTreeApi* api = metaops::api();
  metaTreePtrT target = resolveTarget(true);
  // The target is tagged with its own handle, so that its copy can be found by the value the
  // copied reference still holds.
  if (api && target) (void)api->setTag(target, reinterpret_cast<intptr_t>(target));
  return 1;
}

int32_t metaObjectRefC::copyFinish(metaTreePtrT copyRoot) {
  if (!isValidObj()) return 0;
  metaNodeIndexC& index = indexRootedAt(copyRoot);
  // Not validated, because the old handle points into the source tree and would fail the check
  // against the copy. With a target at 0x5000, the search is for the node in the copy tagged
  // 0x5000.
  const metaTreePtrT old = resolveTarget(false);
  setTarget(index.findByTag(reinterpret_cast<intptr_t>(old), false));
  return 1;
}

int32_t metaObjectRefC::beforeUnlink(metaTreePtrT node) {
  if (!isValidObj()) return 0;
  if (metaTreePtrT target = resolveTarget(false)) {
    // The value is only handed to the store, whose handles are checked; it is never followed.
    bool targetRefused = false;
    bool selfRefused = false;
    const bool targetCut = storeSaysInside(node, target, targetRefused);
    const bool selfCut = storeSaysInside(node, getThis(), selfRefused);
    // The reference survives when both ends are cut off together or both stay behind. If it lies
    // inside the cut part and its target outside, selfCut is true and targetCut false, and it is
    // cleared.
    if (!targetRefused && !selfRefused && targetCut == selfCut) return 1;
  }
  // Four zero bytes resolve to null; a reference whose handles the store refused also ends here.
  setTargetId(0);
  return 1;
}
