/*
 * Maps element names to shared prototype objects, one registry per family of classes. The first
 * registration creates a registry, and add keeps its entries sorted by name so that search can
 * halve the range. A caller looks up the prototype for a node, points it at that node through an
 * overrideGuard, and has the guard restore the earlier node afterwards. Nothing here locks, so
 * registration, lookup and re-pointing must not overlap between threads.
 */
#include "QuilMetaApi/metaClassRegistry.h"

#include "QuilMetaApi/metaStoreOps.h"

// Null constants are set before dynamic initialisation, so a prototype registered while a library
// loads finds a valid null here, whatever the order of the source files.
metaObjClassRegistryC* metaRegistry2dDocuments = nullptr;
metaObjClassRegistryC* metaRegistry2dDimensions = nullptr;
metaObjClassRegistryC* metaRegistry2dShapes = nullptr;
metaObjClassRegistryC* metaRegistry3dCustomDims = nullptr;
metaObjClassRegistryC* metaRegistry3dDocuments = nullptr;
metaObjClassRegistryC* metaRegistry3dObjects = nullptr;
metaObjClassRegistryC* metaRegistry3dFeatures = nullptr;
metaObjClassRegistryC* metaRegistryMesh = nullptr;
metaObjClassRegistryC* metaRegistryExtAttrs = nullptr;
metaObjClassRegistryC* metaRegistryCustomStorage = nullptr;
metaObjClassRegistryC* metaRegistryCustomCopy = nullptr;
metaObjClassRegistryC* metaRegistryCustomOperation = nullptr;

metaRegistryStatsS metaRegistryStats;

namespace {

// Registries this small are scanned; larger ones are searched by halves.
constexpr uint32_t kLinearEntries = 5;

}  // namespace

// Returns the index of name, or the index where it must be inserted to keep the order. For "D"
// among "A", "C", "E" it probes "C", then "E", and returns 2 with found false.
uint32_t metaObjClassRegistryC::search(std::string_view name, bool& found) const {
  uint32_t lo = 0;
  uint32_t hi = entries_.count();
  while (lo < hi) {
    const uint32_t probe = lo + (hi - lo) / 2;
    const int order = std::string_view(entries_[probe].name).compare(name);
    if (order == 0) {
      found = true;
      return probe;
    }
    if (order < 0) {
      lo = probe + 1;
    } else {
      hi = probe;
    }
  }
  found = false;
  return lo;
}

metaObjectVirtualDataBaseC* metaObjClassRegistryC::find(std::string_view name) const {
  // An empty name finds nothing, even if an entry was added under one.
  if (name.empty()) return nullptr;
  if (entries_.count() <= kLinearEntries) {
    for (uint32_t k = 0; k < entries_.count(); ++k) {
      if (entries_[k].name == name) return entries_[k].prototype;
    }
    return nullptr;
  }
  bool found = false;
  const uint32_t at = search(name, found);
  return found ? entries_[at].prototype : nullptr;
}

void metaObjClassRegistryC::add(std::string_view name, metaObjectVirtualDataBaseC* prototype, int32_t level) {
  entryS entry;
  entry.level = level;
  entry.name.assign(name);
  entry.prototype = prototype;
  bool found = false;
  const uint32_t at = search(name, found);
  if (!found) {
    if (entries_.insert(at, entry)) ++metaRegistryStats.entriesInserted;
    return;
  }
  entryS& present = entries_[at];
  // A higher level takes the entry over; at an equal or lower level the present prototype stays.
  // Level 4 after level 3 replaces it, level 3 after level 4 does not. The displaced prototype is
  // not deleted here.
  if (present.level < level) {
    present = entry;
    ++metaRegistryStats.entriesReplaced;
  } else if (present.level == level) {
    ++metaRegistryStats.equalLevelRegistrations;
  }
}

void registerPrototype(metaObjClassRegistryC*& registry, const mzComStringC& name,
                       metaObjectVirtualDataBaseC* prototype, int32_t level) {
  registerPrototypeUtf8(registry, metaops::utf8(name), prototype, level);
}

void registerPrototypeUtf8(metaObjClassRegistryC*& registry, std::string_view name,
                           metaObjectVirtualDataBaseC* prototype, int32_t level) {
  ++metaRegistryStats.prototypesConstructed;
  if (!registry) registry = new metaObjClassRegistryC();
  registry->add(name, prototype, level);
}

metaObjectVirtualDataBaseC* findPrototype(const metaObjClassRegistryC* registry, const mzComStringC& name) {
  return registry ? registry->find(metaops::utf8(name)) : nullptr;
}

void destroyRegistry(metaObjClassRegistryC*& registry) {
  delete registry;
  // The caller's pointer is cleared too, so later lookups return null and a later registration
  // starts a new registry.
  registry = nullptr;
}

void overrideRef::lookup(const metaObjClassRegistryC* registry, metaTreePtrT forNode) {
  // The node is kept even when no prototype is found.
  node = forNode;
  prototype = nullptr;
  if (!registry || !registry->count()) return;
  std::string key;
  if (metaops::keyTextInto(forNode, key)) prototype = registry->find(key);
}

// The old node is saved before the prototype is re-pointed. The prototype must not be null.
overrideGuard::overrideGuard(metaObjectVirtualDataBaseC* prototype, metaTreePtrT node)
    : prototype_(prototype), saved_(prototype->getThis()), armed_(true) {
  prototype_->ovrThis(node, false);
}

void overrideGuard::disarm() {
  if (!armed_) return;
  // Clearing the flag first makes further calls do nothing. Nested guards on one prototype must be
  // disarmed innermost first: a guard set on B inside one set on A restores A, and the outer one
  // then restores the node from before A.
  armed_ = false;
  prototype_->ovrThis(saved_, false);
}
