// Class registries: per overridable view family, a map from an element name to a prototype object
// of the class responsible for that element. A forwarded virtual operation of the family's base
// view looks up the prototype for its node's element name, points the prototype at that node for
// the duration of the call and calls the same operation on it.
//
// Registries are filled while the library loads (by the registering default constructors of the
// prototypes, which are static objects) and only read afterwards; nothing is locked. A forwarded
// call re-points a shared prototype, so calls through one prototype run on one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/pageMem.h"

class metaObjClassRegistryC {
 public:
  struct entryS {
    int32_t level = 0;
    // The element name in the store's form (UTF-8); entries are sorted by it, byte by byte.
    std::string name;
    // Registered object, not owned.
    metaObjectVirtualDataBaseC* prototype = nullptr;
  };

  uint32_t count() const { return entries_.count(); }
  const entryS& at(uint32_t index) const { return entries_[index]; }

  // The prototype registered under name (with regard to case), or null.
  metaObjectVirtualDataBaseC* find(std::string_view name) const;
  // Inserts the entry, or replaces one of that name registered with a lower level.
  void add(std::string_view name, metaObjectVirtualDataBaseC* prototype, int32_t level);

  // The names the model classes use for registerPrototype, findPrototype and destroyRegistry
  // below.
  static void registerPrototype(metaObjClassRegistryC*& registry, const mzComStringC& name,
                                metaObjectVirtualDataBaseC* prototype, int32_t level);
  static metaObjectVirtualDataBaseC* findPrototype(const metaObjClassRegistryC* registry,
                                                   const mzComStringC& name);
  static void destroy(metaObjClassRegistryC*& registry);

 private:
  // With found = false: the position of the first entry with a greater name.
  uint32_t search(std::string_view name, bool& found) const;

  pageMemC<entryS, 8> entries_;
};

// Registry pointers of the families, one per module, null until the first registration.
extern metaObjClassRegistryC* metaRegistry2dDocuments;
extern metaObjClassRegistryC* metaRegistry2dDimensions;
extern metaObjClassRegistryC* metaRegistry2dShapes;
extern metaObjClassRegistryC* metaRegistry3dCustomDims;
extern metaObjClassRegistryC* metaRegistry3dDocuments;
extern metaObjClassRegistryC* metaRegistry3dObjects;
extern metaObjClassRegistryC* metaRegistry3dFeatures;
extern metaObjClassRegistryC* metaRegistryMesh;
extern metaObjClassRegistryC* metaRegistryExtAttrs;
extern metaObjClassRegistryC* metaRegistryCustomStorage;
extern metaObjClassRegistryC* metaRegistryCustomCopy;
extern metaObjClassRegistryC* metaRegistryCustomOperation;

// Registration statistics; nothing in the system reads them.
struct metaRegistryStatsS {
  uint64_t prototypesConstructed = 0;
  uint64_t entriesInserted = 0;
  uint64_t entriesReplaced = 0;
  uint64_t equalLevelRegistrations = 0;
};
extern metaRegistryStatsS metaRegistryStats;

// The registering constructor's call: creates the registry when the pointer is null, then
// registers prototype under name with its level (a higher level replaces an entry, an equal or
// lower one leaves it).
void registerPrototype(metaObjClassRegistryC*& registry, const mzComStringC& name,
                       metaObjectVirtualDataBaseC* prototype, int32_t level);
// The same with the name in the store's form (UTF-8). For registering constructors of static
// objects: it needs no string service, which may not be usable while the library starts.
void registerPrototypeUtf8(metaObjClassRegistryC*& registry, std::string_view name,
                           metaObjectVirtualDataBaseC* prototype, int32_t level);
// Null for a null registry, an empty name or an empty registry.
metaObjectVirtualDataBaseC* findPrototype(const metaObjClassRegistryC* registry, const mzComStringC& name);
// The first step of every prototype destructor: frees the registry (its entries and page table)
// and sets the pointer to null; a registry already destroyed is left alone.
void destroyRegistry(metaObjClassRegistryC*& registry);

inline void metaObjClassRegistryC::registerPrototype(metaObjClassRegistryC*& registry,
                                                     const mzComStringC& name,
                                                     metaObjectVirtualDataBaseC* prototype, int32_t level) {
  ::registerPrototype(registry, name, prototype, level);
}
inline metaObjectVirtualDataBaseC* metaObjClassRegistryC::findPrototype(const metaObjClassRegistryC* registry,
                                                                        const mzComStringC& name) {
  return ::findPrototype(registry, name);
}
inline void metaObjClassRegistryC::destroy(metaObjClassRegistryC*& registry) { destroyRegistry(registry); }

// The result of a lookup: the prototype for a node's element name (null when none) and the node.
struct overrideRef {
  metaObjectVirtualDataBaseC* prototype = nullptr;
  metaTreePtrT node = nullptr;

  void lookup(const metaObjClassRegistryC* registry, metaTreePtrT forNode);
};

// Points the prototype at a node for the duration of a forwarded call and back afterwards, also
// when the call throws.
class overrideGuard {
 public:
  overrideGuard(metaObjectVirtualDataBaseC* prototype, metaTreePtrT node);
  ~overrideGuard() { disarm(); }
  overrideGuard(const overrideGuard&) = delete;
  overrideGuard& operator=(const overrideGuard&) = delete;

  // Restores the prototype's own node now.
  void disarm();

 private:
  metaObjectVirtualDataBaseC* prototype_;
  metaTreePtrT saved_;
  bool armed_;
};

// The base form of a forwarded virtual operation of Family: the same operation called on the
// prototype registered for self's element name, pointed at self's node. neutral is the answer
// when there is no prototype or self is the prototype; metaForwardOrElse calls fallback() then.
template <class Family, class Call, class Fallback>
auto metaForwardOrElse(const metaObjClassRegistryC* registry, Family& self, Call&& call, Fallback&& fallback)
    -> decltype(fallback()) {
  using prototypeT = std::remove_const_t<Family>;
  overrideRef ref;
  ref.lookup(registry, self.getThis());
  prototypeT* prototype = dynamic_cast<prototypeT*>(ref.prototype);
  if (!prototype || prototype == &self) return fallback();
  overrideGuard guard(ref.prototype, ref.node);
  return call(*prototype);
}

template <class Family, class R, class Call>
R metaForwardToPrototype(const metaObjClassRegistryC* registry, Family& self, R neutral, Call&& call) {
  return metaForwardOrElse(registry, self, call, [&] { return neutral; });
}

// Holds the prototype of C, registered while the library loads under C's class key (C::classKey,
// as UTF-8 text: the string service may not be usable yet) with its level. At unload the holder
// frees the registry first, so that no lookup finds a destroyed prototype. Static objects of the
// library only.
template <class C>
class metaPrototypeHolderT {
 public:
  metaPrototypeHolderT(metaObjClassRegistryC*& registry, int32_t level) : registry_(registry) {
    registerPrototypeUtf8(registry_, C::classKey, &prototype_, level);
  }
  ~metaPrototypeHolderT() { destroyRegistry(registry_); }
  metaPrototypeHolderT(const metaPrototypeHolderT&) = delete;
  metaPrototypeHolderT& operator=(const metaPrototypeHolderT&) = delete;

 private:
  C prototype_;
  metaObjClassRegistryC*& registry_;
};
