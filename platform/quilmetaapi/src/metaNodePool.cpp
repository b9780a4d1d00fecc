/*
 * Hands out, recycles and frees the fixed slots that hold tree nodes, along with what a node
 * refers to: long strings, interned key texts, variants and tags. Allocation takes released slots
 * first, found through bitmaps, and only then extends used_ into fresh pages. freeSubtree is the
 * way back: it releases payloads, moves each slot's generation and sets its free bits. Methods
 * ending in Locked expect the caller to hold lock_; since std::mutex is not recursive, the methods
 * that take it themselves must not be called while it is held.
 */
#include "metaNodePool.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

#include "metaTextFormat.h"
#include "metaVariantSeam.h"

namespace metastore {

namespace {

alignas(metaNodePoolC) unsigned char poolStorage[sizeof(metaNodePoolC)];

}  // namespace

metaNodePoolC& metaNodePoolC::instance() {
  // Not destroyed with the static objects: handles may be used until the very end of the
  // process. Only the unloading of the library frees it (destroyInstance).
  static metaNodePoolC* pool = new (poolStorage) metaNodePoolC();
  return *pool;
}

void metaNodePoolC::destroyInstance() {
  metaNodePoolC& pool = instance();
  uint32_t used = pool.used_.load(std::memory_order_relaxed);
  // Released and unfilled slots carry clsFree and are passed over. Node payloads go before the
  // pages that hold their pointers, and key texts before the key pages.
  for (uint32_t slot = 1; slot <= used; ++slot) {
    metaNodeS& node = pool.at(slot);
    if (node.cls == clsString && !(node.flags & flagInline)) {
      std::free(node.v.str);
    } else if (node.cls == clsVariant && node.v.var) {
      metaVariantSeam().release(node.v.var);
    }
  }
  for (auto& page : pages_) std::free(page.exchange(nullptr));
  for (uint32_t id = 1; id <= pool.keysUsed_; ++id) std::free(pool.keyAt(id).text);
  for (auto& page : keyPages_) std::free(page.exchange(nullptr));
  // The pool sits in static storage, so only its destructor runs; there is no block to free.
  pool.~metaNodePoolC();
}

// Sets the slot's bit and then one bit on each level above it, so that a search can go down from a
// single 64-bit word. Slot 16450 has index 16449: page 1, word 1, bit 1.
void metaNodePoolC::markFreeLocked(uint32_t slot) {
  const uint32_t index = slot - 1;
  const uint32_t pageNr = index >> kPageBits;
  const uint32_t word = (index & (kPageSize - 1)) >> 6;
  metaNodeS* page = pages_[pageNr].load(std::memory_order_relaxed);
  slotBits(page)[word] |= uint64_t{1} << (index & 63);
  summaryBits(page)[word >> 6] |= uint64_t{1} << (word & 63);
  pagesWithFree_[pageNr >> 6] |= uint64_t{1} << (pageNr & 63);
  pageWordsWithFree_[pageNr >> 12] |= uint64_t{1} << ((pageNr >> 6) & 63);
  pageGroupsWithFree_ |= uint64_t{1} << (pageNr >> 12);
  ++freeSlots_;
  if (index < noFreeBelow_) noFreeBelow_ = index;
}

uint32_t metaNodePoolC::takeFreeLocked(uint32_t count, uint32_t* out) {
  uint32_t taken = 0;
  while (taken < count && pageGroupsWithFree_) {
    // The word of the lowest free slot: the one no free slot lies below when it still holds one
    // (the common case: slots taken one after another), else the lowest page with a free slot and
    // its lowest word with one.
    uint32_t pageNr = noFreeBelow_ >> kPageBits;
    uint32_t word = (noFreeBelow_ & (kPageSize - 1)) >> 6;
    metaNodeS* page = pageNr < kMaxPages ? pages_[pageNr].load(std::memory_order_relaxed) : nullptr;
    // noFreeBelow_ may point into a page that does not exist yet: after slot 16384 was taken it is
    // 16384, the first index of page 1.
    if (!page || !slotBits(page)[word]) {
      const uint32_t group = static_cast<uint32_t>(std::countr_zero(pageGroupsWithFree_));
      const uint32_t pageWord =
          group * 64 + static_cast<uint32_t>(std::countr_zero(pageWordsWithFree_[group]));
      pageNr = pageWord * 64 + static_cast<uint32_t>(std::countr_zero(pagesWithFree_[pageWord]));
      page = pages_[pageNr].load(std::memory_order_relaxed);
      const uint64_t* summary = summaryBits(page);
      uint32_t s = 0;
      while (!summary[s]) ++s;
      word = s * 64 + static_cast<uint32_t>(std::countr_zero(summary[s]));
    }
    uint64_t& bits = slotBits(page)[word];
    // The 1 turns an index into a slot number: page 1, word 1 gives 16449, and bit 1 there is slot
    // 16450.
    const uint32_t base = pageNr * kPageSize + word * 64 + 1;
    while (bits && taken < count) {
      const uint32_t slot = base + static_cast<uint32_t>(std::countr_zero(bits));
      bits &= bits - 1;
      out[taken++] = slot;
      noFreeBelow_ = slot;  // the index after the slot's
    }
    // Bits left over mean the count is reached, and the levels above still rightly say that
    // something is free here. An emptied word has to be cleared upwards even when the count is
    // reached, or a later search would be led to a word without free slots.
    if (bits) break;
    uint64_t* summary = summaryBits(page);
    const uint32_t s = word >> 6;
    // The word, and then maybe the page, has no free slot left.
    summary[s] &= ~(uint64_t{1} << (word & 63));
    bool pageHasFree = false;
    for (uint32_t k = 0; k < kSummaryWords && !pageHasFree; ++k) pageHasFree = summary[k] != 0;
    if (pageHasFree) continue;
    const uint32_t pageWord = pageNr >> 6;
    const uint32_t group = pageNr >> 12;
    pagesWithFree_[pageWord] &= ~(uint64_t{1} << (pageNr & 63));
    if (pagesWithFree_[pageWord]) continue;
    pageWordsWithFree_[group] &= ~(uint64_t{1} << (pageWord & 63));
    if (!pageWordsWithFree_[group]) pageGroupsWithFree_ &= ~(uint64_t{1} << group);
  }
  freeSlots_ -= taken;
  return taken;
}

bool metaNodePoolC::allocate(uint32_t count, std::vector<uint32_t>& out) {
  std::lock_guard<std::mutex> guard(lock_);
  const size_t had = out.size();
  out.resize(had + count);
  // takeFreeLocked writes through a plain pointer, so out is first grown to the full count and
  // then cut to what was found.
  const uint32_t reused = takeFreeLocked(count, out.data() + had);
  out.resize(had + reused);
  count -= reused;
  uint32_t used = used_.load(std::memory_order_relaxed);
  while (count) {
    if (used == UINT32_MAX) return false;
    uint32_t index = used;
    uint32_t pageNr = index >> kPageBits;
    if (pageNr >= kMaxPages) return false;
    metaNodeS* page = pages_[pageNr].load(std::memory_order_relaxed);
    if (!page) {
      page = static_cast<metaNodeS*>(std::calloc(1, kPageBytes));
      if (!page) return false;
      // Generations start at 1 because resolve refuses 0. The zeroed block already gives unset
      // links and empty bitmaps: fresh slots are tracked by used_, not as released ones.
      for (uint32_t k = 0; k < kPageSize; ++k) {
        page[k].gen = 1;
        page[k].cls = clsFree;
      }
      pages_[pageNr].store(page, std::memory_order_release);
    }
    // Stops at the end of the page. With used at 16380 and a count of 10, this round yields slots
    // 16381 to 16384 and the next one 16385 to 16390 from a new page.
    uint32_t take = std::min(count, kPageSize - (index & (kPageSize - 1)));
    if (take > UINT32_MAX - used) take = UINT32_MAX - used;
    for (uint32_t k = 1; k <= take; ++k) out.push_back(used + k);
    used += take;
    count -= take;
  }
  // Published after the pages: resolve reads used_ with acquire before it looks up a slot's page.
  used_.store(used, std::memory_order_release);
  return true;
}

// Tries a released slot without building a vector. The inner block ends the lock before allocate
// takes it again. The answer 0 means failure, as slot numbers start at 1.
uint32_t metaNodePoolC::allocateOne() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    uint32_t slot = 0;
    if (takeFreeLocked(1, &slot)) return slot;
  }
  std::vector<uint32_t> one;
  one.reserve(1);
  return allocate(1, one) ? one[0] : 0;
}

// The generation stays as it is, since no handle was issued for these slots. Their links must
// still be 0, because only cls is reset here.
void metaNodePoolC::giveBack(const uint32_t* slots, size_t count) {
  if (!count) return;
  std::lock_guard<std::mutex> guard(lock_);
  for (size_t k = 0; k < count; ++k) {
    at(slots[k]).cls = clsFree;
    markFreeLocked(slots[k]);
  }
}

void metaNodePoolC::dropStringBytes(metaNodeS& node) {
  stringBytes_.fetch_sub(stringOf(node).size(), std::memory_order_relaxed);
  std::free(node.v.str);
}

void metaNodePoolC::freeSlotLocked(uint32_t slot, metaNodeS& node) {
  if (node.cls == clsKey) {
    dropKeyLocked(node.v.key);
  } else if (node.cls == clsString && !(node.flags & flagInline)) {
    dropStringBytes(node);
  } else if (node.cls == clsVariant && node.v.var) {
    // Runs with lock_ held when called from freeSubtree, so releasing a variant must not lead back
    // into a pool method that locks.
    metaVariantSeam().release(node.v.var);
  }
  // Without this the next node in the slot could meet the old node's tag.
  if (node.flags & flagTag) tags_.erase(slot);
  node.flags = 0;
  node.cls = clsFree;
  // Makes handles to the old node fail in resolve. On wrap-around 0 is skipped, as it marks an
  // invalid handle.
  node.gen = node.gen == UINT32_MAX ? 1 : node.gen + 1;
  node.parent = node.first = node.next = node.prev = 0;
}

// Works without recursion, so a deep tree needs no stack. For a root R with children A and B, and
// C below A, the order is C, A, B, R.
void metaNodePoolC::freeSubtree(uint32_t root) {
  std::lock_guard<std::mutex> guard(lock_);
  // Post-order over the subtree (its siblings stay): a node is freed once its children are, after
  // its links have been read.
  uint32_t x = root;
  for (;;) {
    while (at(x).first) x = at(x).first;
    // Climbing stays in this inner loop: the parent's first link still names a freed child, and
    // descending again would visit it twice.
    for (;;) {
      metaNodeS& node = at(x);
      const uint32_t next = node.next;
      const uint32_t parent = node.parent;
      const bool last = x == root;
      freeSlotLocked(x, node);
      markFreeLocked(x);
      if (last) {
        stamp_.fetch_add(1, std::memory_order_relaxed);
        return;
      }
      if (next) {
        x = next;
        break;
      }
      x = parent;
    }
  }
}

// Empties the payload so that setString or another value can follow; cls, links and tag stay. A
// key's reference goes through addKeyRefs, which takes the lock, unlike the path in
// freeSlotLocked.
void metaNodePoolC::dropPayload(uint32_t slot, metaNodeS& node) {
  if (node.cls == clsKey) {
    addKeyRefs(node.v.key, -1);
  } else if (node.cls == clsString && !(node.flags & flagInline)) {
    dropStringBytes(node);
  } else if (node.cls == clsVariant && node.v.var) {
    metaVariantSeam().release(node.v.var);
  }
  (void)slot;
  node.flags &= static_cast<uint8_t>(~flagInline);
  node.inlineLen = 0;
  node.v.d = 0;
}

bool metaNodePoolC::setString(metaNodeS& node, std::string_view text) {
  if (text.size() <= kInlineString) {
    node.flags |= flagInline;
    node.inlineLen = static_cast<uint16_t>(text.size());
    std::memcpy(node.v.inl, text.data(), text.size());
    return true;
  }
  if (text.size() > UINT32_MAX) return false;
  uint32_t len = static_cast<uint32_t>(text.size());
  char* bytes = static_cast<char*>(std::malloc(sizeof len + text.size()));
  if (!bytes) {
    // Leaves a valid empty inline string, so the node can still be read and freed after the
    // failure.
    node.inlineLen = 0;
    node.flags |= flagInline;
    return false;
  }
  std::memcpy(bytes, &len, sizeof len);
  std::memcpy(bytes + sizeof len, text.data(), text.size());
  node.flags &= static_cast<uint8_t>(~flagInline);
  node.inlineLen = 0;
  node.v.str = bytes;
  stringBytes_.fetch_add(text.size(), std::memory_order_relaxed);
  return true;
}

uint32_t metaNodePoolC::internKey(std::string_view text) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = keyIndex_.find(text);
  if (found != keyIndex_.end()) {
    ++keyAt(found->second).refs;
    return found->second;
  }
  uint32_t id;
  if (!freeKeys_.empty()) {
    id = freeKeys_.back();
    freeKeys_.pop_back();
  } else {
    uint32_t index = keysUsed_;
    uint32_t pageNr = index >> kKeyPageBits;
    if (pageNr >= kMaxKeyPages) return 0;
    if (!keyPages_[pageNr].load(std::memory_order_relaxed)) {
      auto* page = static_cast<metaKeyEntryS*>(std::calloc(kKeyPageSize, sizeof(metaKeyEntryS)));
      if (!page) return 0;
      keyPages_[pageNr].store(page, std::memory_order_release);
    }
    id = ++keysUsed_;
  }
  char* bytes = static_cast<char*>(std::calloc(1, text.size() + kKeyTextPad));
  if (!bytes) {
    // The id is already taken from the table or the free list; keeping it there lets a later key
    // use it.
    freeKeys_.push_back(id);
    return 0;
  }
  std::memcpy(bytes, text.data(), text.size());
  metaKeyEntryS& entry = keyAt(id);
  entry.text = bytes;
  entry.len = static_cast<uint32_t>(text.size());
  entry.refs = 1;
  entry.bare = metaIsBareWord(text);
  // The index's view points at the entry's own copy, not at the caller's text, so it stays valid
  // as long as the entry does.
  keyIndex_.emplace(std::string_view(bytes, text.size()), id);
  keyBytes_ += text.size();
  return id;
}

void metaNodePoolC::addKeyRefs(uint32_t id, int64_t delta) {
  std::lock_guard<std::mutex> guard(lock_);
  metaKeyEntryS& entry = keyAt(id);
  int64_t refs = int64_t{entry.refs} + delta;
  if (refs > 0) {
    entry.refs = static_cast<uint32_t>(refs);
    return;
  }
  // Set to 1 so that the decrement in dropKeyLocked reaches 0: with 3 references and a delta of
  // -3, the key is dropped.
  entry.refs = 1;
  dropKeyLocked(id);
}

void metaNodePoolC::dropKeyLocked(uint32_t id) {
  metaKeyEntryS& entry = keyAt(id);
  if (--entry.refs) return;
  // Must come before the free, because the index's key is a view of these bytes.
  keyIndex_.erase(std::string_view(entry.text, entry.len));
  keyBytes_ -= entry.len;
  std::free(entry.text);
  entry.text = nullptr;
  entry.len = 0;
  freeKeys_.push_back(id);
}

intptr_t metaNodePoolC::tag(uint32_t slot) {
  // The flag spares untagged nodes the lock and the lookup.
  if (!(at(slot).flags & flagTag)) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  auto found = tags_.find(slot);
  return found == tags_.end() ? 0 : found->second;
}

void metaNodePoolC::setTag(uint32_t slot, intptr_t tag) {
  metaNodeS& node = at(slot);
  std::lock_guard<std::mutex> guard(lock_);
  // A tag of 0 means none: it removes the entry, and tag answers 0 for a node without one.
  if (tag) {
    tags_[slot] = tag;
    node.flags |= flagTag;
  } else if (node.flags & flagTag) {
    tags_.erase(slot);
    node.flags &= static_cast<uint8_t>(~flagTag);
  }
}

metaPoolStatsS metaNodePoolC::stats() {
  std::lock_guard<std::mutex> guard(lock_);
  metaPoolStatsS s{};
  uint32_t used = used_.load(std::memory_order_relaxed);
  // Also counts slots handed out but not yet filled.
  s.liveNodes = used - freeSlots_;
  // Rounds up to whole pages: 16385 used slots give 32768.
  s.slotsInPages = ((uint64_t{used} + kPageSize - 1) / kPageSize) * kPageSize;
  s.stringBytes = stringBytes_.load(std::memory_order_relaxed);
  s.liveKeys = keyIndex_.size();
  s.keyBytes = keyBytes_;
  return s;
}

}  // namespace metastore
