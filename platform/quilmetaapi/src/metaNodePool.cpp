#include "metaNodePool.h"

#include <algorithm>
#include <cstdlib>

#include "metaVariantSeam.h"

namespace metastore {

metaNodePoolC& metaNodePoolC::instance() {
  // Never destroyed: handles may be used until the very end of the process.
  static metaNodePoolC* pool = new metaNodePoolC();
  return *pool;
}

bool metaNodePoolC::allocate(uint32_t count, std::vector<uint32_t>& out) {
  std::lock_guard<std::mutex> guard(lock_);
  size_t reused = out.size();
  while (count && freeHead_) {
    uint32_t slot = freeHead_;
    freeHead_ = at(slot).next;
    --freeCount_;
    out.push_back(slot);
    --count;
  }
  // A freed tree went onto the list in post-order, so the list runs backwards through memory;
  // handing the slots out forwards keeps a new tree's nodes close together.
  std::reverse(out.begin() + static_cast<ptrdiff_t>(reused), out.end());
  uint32_t used = used_.load(std::memory_order_relaxed);
  while (count) {
    if (used == UINT32_MAX) return false;
    uint32_t index = used;
    uint32_t pageNr = index >> kPageBits;
    if (pageNr >= kMaxPages) return false;
    metaNodeS* page = pages_[pageNr].load(std::memory_order_relaxed);
    if (!page) {
      page = static_cast<metaNodeS*>(std::calloc(kPageSize, sizeof(metaNodeS)));
      if (!page) return false;
      for (uint32_t k = 0; k < kPageSize; ++k) {
        page[k].gen = 1;
        page[k].cls = clsFree;
      }
      pages_[pageNr].store(page, std::memory_order_release);
    }
    ++used;
    out.push_back(used);
    --count;
  }
  used_.store(used, std::memory_order_release);
  return true;
}

uint32_t metaNodePoolC::allocateOne() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (freeHead_) {
      uint32_t slot = freeHead_;
      freeHead_ = at(slot).next;
      --freeCount_;
      return slot;
    }
  }
  std::vector<uint32_t> one;
  one.reserve(1);
  return allocate(1, one) ? one[0] : 0;
}

void metaNodePoolC::giveBack(const uint32_t* slots, size_t count) {
  if (!count) return;
  std::lock_guard<std::mutex> guard(lock_);
  for (size_t k = 0; k < count; ++k) {
    metaNodeS& node = at(slots[k]);
    node.cls = clsFree;
    node.next = freeHead_;
    freeHead_ = slots[k];
    ++freeCount_;
  }
}

void metaNodePoolC::freeSlotLocked(uint32_t slot, metaNodeS& node) {
  if (node.cls == clsKey) {
    dropKeyLocked(node.v.key);
  } else if (node.cls == clsString && !(node.flags & flagInline)) {
    stringBytes_.fetch_sub(node.len, std::memory_order_relaxed);
    std::free(node.v.str);
  } else if (node.cls == clsVariant && node.v.var) {
    metaVariantSeam().release(node.v.var);
  }
  if (node.flags & flagTag) tags_.erase(slot);
  node.flags = 0;
  node.cls = clsFree;
  node.gen = node.gen == UINT32_MAX ? 1 : node.gen + 1;
  node.parent = node.first = node.prev = 0;
  node.next = freeHead_;
  freeHead_ = slot;
  ++freeCount_;
}

void metaNodePoolC::freeSubtree(uint32_t root) {
  std::lock_guard<std::mutex> guard(lock_);
  // Post-order without a stack: always free the first child of a node, so the parent's first
  // link moves on to the next child.
  uint32_t x = root;
  for (;;) {
    while (at(x).first) x = at(x).first;
    metaNodeS& node = at(x);
    if (x == root) {
      freeSlotLocked(x, node);
      break;
    }
    uint32_t parent = node.parent;
    uint32_t next = node.next;
    at(parent).first = next;
    freeSlotLocked(x, node);
    x = next ? next : parent;
  }
  stamp_.fetch_add(1, std::memory_order_relaxed);
}

void metaNodePoolC::dropPayload(uint32_t slot, metaNodeS& node) {
  if (node.cls == clsKey) {
    addKeyRefs(node.v.key, -1);
  } else if (node.cls == clsString && !(node.flags & flagInline)) {
    stringBytes_.fetch_sub(node.len, std::memory_order_relaxed);
    std::free(node.v.str);
  } else if (node.cls == clsVariant && node.v.var) {
    metaVariantSeam().release(node.v.var);
  }
  (void)slot;
  node.flags &= static_cast<uint8_t>(~flagInline);
  node.len = 0;
  node.v.d = 0;
}

bool metaNodePoolC::setString(metaNodeS& node, std::string_view text) {
  node.len = static_cast<uint32_t>(text.size());
  if (text.size() <= kInlineString) {
    node.flags |= flagInline;
    std::memcpy(node.v.inl, text.data(), text.size());
    return true;
  }
  char* bytes = static_cast<char*>(std::malloc(text.size()));
  if (!bytes) {
    node.len = 0;
    node.flags |= flagInline;
    return false;
  }
  std::memcpy(bytes, text.data(), text.size());
  node.flags &= static_cast<uint8_t>(~flagInline);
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
  char* bytes = static_cast<char*>(std::malloc(text.size() ? text.size() : 1));
  if (!bytes) {
    freeKeys_.push_back(id);
    return 0;
  }
  std::memcpy(bytes, text.data(), text.size());
  metaKeyEntryS& entry = keyAt(id);
  entry.text = bytes;
  entry.len = static_cast<uint32_t>(text.size());
  entry.refs = 1;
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
  entry.refs = 1;
  dropKeyLocked(id);
}

void metaNodePoolC::dropKeyLocked(uint32_t id) {
  metaKeyEntryS& entry = keyAt(id);
  if (--entry.refs) return;
  keyIndex_.erase(std::string_view(entry.text, entry.len));
  keyBytes_ -= entry.len;
  std::free(entry.text);
  entry.text = nullptr;
  entry.len = 0;
  freeKeys_.push_back(id);
}

intptr_t metaNodePoolC::tag(uint32_t slot) {
  if (!(at(slot).flags & flagTag)) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  auto found = tags_.find(slot);
  return found == tags_.end() ? 0 : found->second;
}

void metaNodePoolC::setTag(uint32_t slot, intptr_t tag) {
  metaNodeS& node = at(slot);
  std::lock_guard<std::mutex> guard(lock_);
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
  s.liveNodes = used - freeCount_;
  s.slotsInPages = ((uint64_t{used} + kPageSize - 1) / kPageSize) * kPageSize;
  s.stringBytes = stringBytes_.load(std::memory_order_relaxed);
  s.liveKeys = keyIndex_.size();
  s.keyBytes = keyBytes_;
  return s;
}

}  // namespace metastore
