// The node index that turns node handles into pre-order positions and back while references are
// saved, loaded and copied, and the per-thread tables that give each thread its own index and
// current root.
#pragma once

#include <cstdint>

#include "QuilCadSystem/mzCriticalSection.h"
#include "QuilCadSystem/mzThread.h"
#include "QuilMetaApi/IMetaTreeApi.h"
#include "QuilMetaApi/pageMem.h"

// The nodes of a root's tree in pre-order: the root first, then depth first; the root's following
// siblings and their subtrees are included too. Positions are 1-based in the interface (the root
// is 1). The index is built at the first lookup after setRoot and kept until a forced rebuild,
// even while the tree changes.
class metaNodeIndexC {
 public:
  static constexpr uint32_t kPageSize = 65536;

  // Takes root, forgets the nodes and the recorded stamp.
  void setRoot(metaTreePtrT root);
  metaTreePtrT getRoot() const { return root_; }
  // Collects the nodes: without a root never; when none are collected yet; with force also
  // when the store's change stamp has moved since the last collection. When memory runs out the
  // index stays empty (lookups answer null and 0) until a later lookup collects it.
  void rebuild(bool force);
  uint32_t count() const { return nodes_.count(); }

  // The node at a 1-based position; null for 0 and past the end.
  metaTreePtrT nodeAt(int32_t position, bool force);
  // The 1-based position of node, 0 when it is null or not in the index.
  int32_t positionOf(metaTreePtrT node, bool force);
  // A node whose tag is tag, or null.
  metaTreePtrT findByTag(intptr_t tag, bool force);

 private:
  void clearLists();

  pageMemC<metaTreePtrT, kPageSize> nodes_;
  // Positions ordered by node handle (unsigned).
  pageMemC<uint32_t, kPageSize> byHandle_;
  // Positions of the tagged nodes, ordered by tag.
  pageMemC<uint32_t, kPageSize> byTag_;
  // The tag of the node at each position.
  pageMemC<intptr_t, kPageSize> tagOf_;
  metaTreePtrT root_ = nullptr;
  int64_t stamp_ = -1;
};

// A module-wide map from a thread to that thread's own value of T, made on the thread's first
// call. Each entry keeps the thread's identity; entries of threads that have ended are deleted
// when a new thread comes. Lookups are serialised by the table's lock; a value is used only by
// its own thread.
template <class T>
class metaPerThreadTableC {
 public:
  metaPerThreadTableC() = default;
  metaPerThreadTableC(const metaPerThreadTableC&) = delete;
  metaPerThreadTableC& operator=(const metaPerThreadTableC&) = delete;
  ~metaPerThreadTableC() {
    for (uint32_t k = 0; k < entries_.count(); ++k) delete entries_[k].value;
    entries_.clear();
  }

  T& get() {
    mzCriticalSectionLockC guard(lock_);
    const DWORD self = GetCurrentThreadId();
    for (uint32_t k = 0; k < entries_.count(); ++k) {
      if (entries_[k].thread.id() == self) return *entries_[k].value;
    }
    for (uint32_t k = entries_.count(); k-- > 0;) {
      if (entries_[k].thread.isRunning()) continue;
      delete entries_[k].value;
      entries_.remove(k);
    }
    entryS entry;
    entry.value = new T();
    if (!entries_.add(entry)) {
      // Out of memory for the table: the value still serves this call.
      static thread_local T spare{};
      delete entry.value;
      return spare;
    }
    return *entries_[entries_.count() - 1].value;
  }

 private:
  struct entryS {
    mzThreadIdC thread;  // the calling thread when made
    T* value = nullptr;
  };
  mzCriticalSectionC lock_;
  pageMemC<entryS, 8> entries_;
};

// The calling thread's current root of the reference passes (null at first) and node index.
metaTreePtrT& metaCurrentRoot();
metaNodeIndexC& metaCurrentNodeIndex();
