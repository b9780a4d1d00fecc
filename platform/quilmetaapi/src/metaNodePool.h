// The node pool of the tree store: every node of every tree lives in one slot of fixed pages, is
// addressed by a slot number and handed out as a handle that carries the slot's generation, so a
// released or never issued handle is recognised and refused.
//
// Allocation, release, key interning and tags are serialised by the pool's lock; the fields of a
// node are only touched by the thread that uses its tree (trees are used by one thread at a time).
//
// A free slot is handed out lowest first, so the nodes of a tree that is read or copied lie in
// memory in the order a walk visits them, however the pool's slots were released before: walking
// a chain then costs the same per node for short chains and long ones.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"

namespace metastore {

inline constexpr uint8_t clsKey = metaNodeKey;
inline constexpr uint8_t clsString = metaNodeString;
inline constexpr uint8_t clsInt = metaNodeInteger;
inline constexpr uint8_t clsDouble = metaNodeDouble;
inline constexpr uint8_t clsEmpty = metaNodeEmpty;
inline constexpr uint8_t clsVariant = metaNodeVariant;
inline constexpr uint8_t clsFree = 0xFF;

inline constexpr uint8_t flagTag = 1;     // the node has an entry in the tag table
inline constexpr uint8_t flagInline = 2;  // a string of up to 8 bytes kept in the node itself

inline constexpr uint32_t kInlineString = 8;

// One node. Links are slot numbers, 0 for none; prev is cyclic among siblings (the first
// node's prev is the last one), next ends with 0. A string longer than kInlineString lives in a
// block of its own that starts with its 32-bit length.
struct metaNodeS {
  uint32_t parent;
  uint32_t first;
  uint32_t next;
  uint32_t prev;
  uint32_t gen;
  uint8_t cls;
  uint8_t flags;
  uint16_t inlineLen;  // length of a string kept in the node
  union {
    int32_t i;
    double d;
    struct {
      uint32_t key;         // key id of the intern table
      uint32_t childStamp;  // of a key node: moves whenever its children chain changes
    };
    char* str;  // string block: 32-bit length, then the bytes
    char inl[kInlineString];
    metaVariantT var;
  } v;
};
static_assert(sizeof(metaNodeS) == 32);

// Bytes readable behind an interned key text, so that a short key is copied in one fixed piece.
inline constexpr uint32_t kKeyTextPad = 16;

// One interned key text with the number of key nodes that use it, and whether the writer writes
// it as a bare word.
struct metaKeyEntryS {
  char* text;
  uint32_t len;
  uint32_t refs;
  bool bare;
};

struct metaPoolStatsS {
  uint64_t liveNodes;
  uint64_t slotsInPages;
  uint64_t stringBytes;  // bytes of strings kept outside the nodes
  uint64_t liveKeys;
  uint64_t keyBytes;
};

class metaNodePoolC {
 public:
  static constexpr uint32_t kPageBits = 14;
  static constexpr uint32_t kPageSize = 1u << kPageBits;
  static constexpr uint32_t kMaxPages = 1u << 18;
  static constexpr uint32_t kKeyPageBits = 12;
  static constexpr uint32_t kKeyPageSize = 1u << kKeyPageBits;
  static constexpr uint32_t kMaxKeyPages = 1u << 12;

  static metaNodePoolC& instance();
  // Frees every node, string, key and variant and the pool itself. Only for the unloading of the
  // library: no handle may be used afterwards.
  static void destroyInstance();

  metaNodeS& at(uint32_t slot) const {
    uint32_t index = slot - 1;
    return pages_[index >> kPageBits].load(std::memory_order_relaxed)[index & (kPageSize - 1)];
  }
  // Slot of a live node, 0 for null, released or never issued handles.
  uint32_t resolve(metaTreePtrT handle) const {
    uint64_t value = reinterpret_cast<uintptr_t>(handle);
    uint32_t slot = static_cast<uint32_t>(value);
    uint32_t gen = static_cast<uint32_t>(value >> 32);
    if (slot == 0 || gen == 0 || slot > used_.load(std::memory_order_acquire)) return 0;
    const metaNodeS* page = pages_[(slot - 1) >> kPageBits].load(std::memory_order_acquire);
    if (!page) return 0;
    const metaNodeS& node = page[(slot - 1) & (kPageSize - 1)];
    return (node.gen == gen && node.cls != clsFree) ? slot : 0;
  }
  metaTreePtrT handle(uint32_t slot) const {
    if (!slot) return nullptr;
    uint64_t value = (uint64_t{at(slot).gen} << 32) | slot;
    return reinterpret_cast<metaTreePtrT>(static_cast<uintptr_t>(value));
  }

  // count free slots (cls free, links unset) appended to out, lowest first; false when the pool
  // is full.
  bool allocate(uint32_t count, std::vector<uint32_t>& out);
  uint32_t allocateOne();
  // Gives back slots from allocate that were never used.
  void giveBack(const uint32_t* slots, size_t count);
  // Frees the node and its subtree (not its siblings); the node must be unlinked or a root.
  void freeSubtree(uint32_t root);

  // Interned key id with one more reference; 0 when the table is full.
  uint32_t internKey(std::string_view text);
  // Adds delta references (may be negative) to a key id; a key without references is dropped.
  void addKeyRefs(uint32_t id, int64_t delta);
  std::string_view keyText(uint32_t id) const {
    const metaKeyEntryS& e = keyAt(id);
    return {e.text, e.len};
  }
  // The key's entry; its text has kKeyTextPad readable bytes behind it.
  const metaKeyEntryS& keyEntry(uint32_t id) const { return keyAt(id); }

  intptr_t tag(uint32_t slot);
  void setTag(uint32_t slot, intptr_t tag);

  // Payload of a string node.
  static std::string_view stringOf(const metaNodeS& node) {
    if (node.flags & flagInline) return {node.v.inl, node.inlineLen};
    uint32_t len;
    std::memcpy(&len, node.v.str, sizeof len);
    return {node.v.str + sizeof len, len};
  }
  // Sets the string payload of a node whose previous payload was released; false on no memory.
  bool setString(metaNodeS& node, std::string_view text);
  // Releases what the node's payload holds (string bytes, key reference, variant, tag).
  void dropPayload(uint32_t slot, metaNodeS& node);

  void bump() { stamp_.fetch_add(1, std::memory_order_relaxed); }
  int64_t stamp() const { return stamp_.load(std::memory_order_relaxed); }

  metaPoolStatsS stats();

 private:
  metaNodePoolC() = default;
  metaKeyEntryS& keyAt(uint32_t id) const {
    uint32_t index = id - 1;
    return keyPages_[index >> kKeyPageBits].load(std::memory_order_relaxed)[index & (kKeyPageSize - 1)];
  }
  void dropKeyLocked(uint32_t id);
  void freeSlotLocked(uint32_t slot, metaNodeS& node);
  void dropStringBytes(metaNodeS& node);

  // The released slots. Each page carries, behind its nodes, one bit per slot and one bit per
  // word of those ("holds a free slot"); the pool keeps the same two levels over the pages. All
  // under the lock.
  static constexpr uint32_t kSlotWords = kPageSize / 64;
  static constexpr uint32_t kSummaryWords = kSlotWords / 64;
  static constexpr uint32_t kPageWords = kMaxPages / 64;
  static constexpr size_t kPageBytes = kPageSize * sizeof(metaNodeS) + (kSlotWords + kSummaryWords) * 8;
  static uint64_t* slotBits(metaNodeS* page) { return reinterpret_cast<uint64_t*>(page + kPageSize); }
  static uint64_t* summaryBits(metaNodeS* page) { return slotBits(page) + kSlotWords; }
  void markFreeLocked(uint32_t slot);
  // Up to count released slots, lowest first, written to out; answers how many.
  uint32_t takeFreeLocked(uint32_t count, uint32_t* out);

  std::mutex lock_;
  // Page tables with constant initialisation: untouched entries cost no memory.
  inline static std::atomic<metaNodeS*> pages_[kMaxPages];
  std::atomic<uint32_t> used_{0};
  std::array<uint64_t, kPageWords> pagesWithFree_{};
  std::array<uint64_t, kPageWords / 64> pageWordsWithFree_{};
  uint64_t pageGroupsWithFree_ = 0;
  uint64_t freeSlots_ = 0;
  // No slot with a lower index (slot - 1) is free.
  uint32_t noFreeBelow_ = 0;
  std::atomic<int64_t> stamp_{1};
  std::atomic<uint64_t> stringBytes_{0};

  inline static std::atomic<metaKeyEntryS*> keyPages_[kMaxKeyPages];
  uint32_t keysUsed_ = 0;
  std::vector<uint32_t> freeKeys_;
  std::unordered_map<std::string_view, uint32_t> keyIndex_;
  uint64_t keyBytes_ = 0;

  std::unordered_map<uint32_t, intptr_t> tags_;
};

}  // namespace metastore
