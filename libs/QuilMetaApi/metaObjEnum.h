// metaObjEnumC: a position in a sibling chain of the tree store that survives the removal of its
// current node. After each positioning it remembers the current node's previous sibling; when
// that sibling's next one is no longer the current node, the current node was removed, and the
// enumerator continues from the remembered sibling. A removed first node of a chain cannot be
// repaired this way: callers must not remove it while enumerating.
//
// One thread at a time; the tree must not change on another thread meanwhile.
#pragma once

#include <cstdint>

#include "QuilCore/loader/PPrivateData.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/IMetaTreeApi.h"

class metaObjEnumCPrivate;

class metaObjEnumC {
 public:
  metaObjEnumC();
  explicit metaObjEnumC(metaTreePtrT node);
  metaObjEnumC(const metaObjEnumC& other);
  metaObjEnumC& operator=(const metaObjEnumC& other) { return assign(other); }
  ~metaObjEnumC();

  metaObjEnumC& assign(const metaObjEnumC& other);
  void setCurrent(metaTreePtrT node);

  // Moves to the next sibling; at the end answers false and stays on the last node.
  bool next();
  // Moves to the previous sibling, or answers false.
  bool prev();
  bool isValid();
  // The current node is a key node whose text is name (with regard to case).
  bool isValidClass(const mzComStringC& name);
  metaTreePtrT getCurrent();
  operator metaTreePtrT() { return getCurrent(); }
  // To the first or last node of the current node's chain.
  void toFirst();
  void toLast();
  // Nodes of the whole chain, and from the current node to its end.
  int32_t countAll();
  int32_t countFromCurrent();
  bool hasNext();

 private:
  // Forward repair: back to the remembered previous sibling when the current node was removed.
  void repair();
  void refresh();

  metaObjEnumCPrivate* d_;
};

class metaObjEnumCPrivate : public PPrivateData<metaObjEnumC> {
 public:
  explicit metaObjEnumCPrivate(metaObjEnumC* owner) noexcept : PPrivateData<metaObjEnumC>(owner) {}

  metaTreePtrT current = nullptr;
  metaTreePtrT savedPrev = nullptr;
};
