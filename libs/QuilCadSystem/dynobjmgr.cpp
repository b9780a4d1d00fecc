#include "QuilCadSystem/dynobjmgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <thread>

#include "QuilCadSystem/mzDbgStack.h"
#include "QuilCadSystem/mzProcessEnv.h"
#include "QuilCadSystem/mzThread.h"

namespace {

// Buckets of the page index: a page's slot area (10000 bytes) spans at most two.
constexpr unsigned bucketShift = mzMemTrackPageMapC::bucketShift;
static_assert(mzMemTrackPageC::slotBytes < (size_t{1} << bucketShift));

// Requests above this are refused, so that no size computation below can wrap.
constexpr size_t largestRequest = (size_t{1} << 62);

mzMemTrackC moduleTracker;

void* rawAlloc(size_t bytes, size_t alignment = alignof(std::max_align_t)) {
  void* memory = nullptr;
  // The standard allocator with the payload alignment the headers rely on.
  return posix_memalign(&memory, alignment, bytes) == 0 ? memory : nullptr;
}

mzMemTrackBlockHeaderC* asHeader(uintptr_t address) {
  return reinterpret_cast<mzMemTrackBlockHeaderC*>(address);
}

// The number of a slot of the page.
size_t slotIndex(const mzMemTrackBlockHeaderC* header, const mzMemTrackPageC* page) {
  return (reinterpret_cast<uintptr_t>(header) - reinterpret_cast<uintptr_t>(page)) / page->slotSize;
}

}  // namespace

// ---- address table ----------------------------------------------------------------------

bool mzMemTrackAddressTableC::grow() {
  const size_t oldCapacity = slots_ ? mask_ + 1 : 0;
  const size_t capacity = oldCapacity ? oldCapacity * 2 : 64;
  auto* fresh = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
  if (!fresh) return false;
  Slot* old = slots_;
  slots_ = fresh;
  mask_ = capacity - 1;
  shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(capacity));
  for (size_t i = 0; i < oldCapacity; ++i) {
    if (old[i].key == 0) continue;
    size_t j = home(old[i].key);
    while (slots_[j].key != 0) j = (j + 1) & mask_;
    slots_[j] = old[i];
  }
  std::free(old);
  return true;
}

bool mzMemTrackAddressTableC::insert(uintptr_t key, uintptr_t value) {
  if ((!slots_ || (count_ + 1) * 2 > mask_ + 1) && !grow()) return false;
  size_t i = home(key);
  while (slots_[i].key != 0) i = (i + 1) & mask_;
  slots_[i] = {key, value};
  ++count_;
  return true;
}

bool mzMemTrackAddressTableC::contains(uintptr_t key, uintptr_t value) const {
  return findValue(key, [value](uintptr_t v) { return v == value; });
}

void mzMemTrackAddressTableC::erase(uintptr_t key, uintptr_t value) {
  if (!slots_) return;
  size_t i = home(key);
  while (slots_[i].key != 0 && !(slots_[i].key == key && slots_[i].value == value)) i = (i + 1) & mask_;
  if (slots_[i].key == 0) return;
  // Backward-shift deletion keeps every probe chain without gaps.
  for (size_t j = i;;) {
    j = (j + 1) & mask_;
    if (slots_[j].key == 0) break;
    const size_t k = home(slots_[j].key);
    const bool staysPut = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (staysPut) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = {0, 0};
  --count_;
}

void mzMemTrackAddressTableC::clear() {
  std::free(slots_);
  slots_ = nullptr;
  mask_ = 0;
  count_ = 0;
  shift_ = 0;
}

// ---- page map -----------------------------------------------------------------------------

mzMemTrackPageC** mzMemTrackPageMapC::entriesOf(uintptr_t bucket, bool create) {
  const uintptr_t top = bucket >> (leafBits + midBits);
  if (top >= (uintptr_t{1} << rootBits)) return nullptr;
  // Nodes are published with release order after they are zeroed; readers take them with acquire.
  MidC* mid = __atomic_load_n(&root_[top], __ATOMIC_ACQUIRE);
  if (!mid) {
    if (!create || !(mid = static_cast<MidC*>(std::calloc(1, sizeof(MidC))))) return nullptr;
    __atomic_store_n(&root_[top], mid, __ATOMIC_RELEASE);
  }
  LeafC** leafSlot = &mid->leaves[(bucket >> leafBits) & ((uintptr_t{1} << midBits) - 1)];
  LeafC* leaf = __atomic_load_n(leafSlot, __ATOMIC_ACQUIRE);
  if (!leaf) {
    if (!create || !(leaf = static_cast<LeafC*>(std::calloc(1, sizeof(LeafC))))) return nullptr;
    __atomic_store_n(leafSlot, leaf, __ATOMIC_RELEASE);
  }
  return leaf->pages[bucket & ((uintptr_t{1} << leafBits) - 1)];
}

bool mzMemTrackPageMapC::insert(mzMemTrackPageC* page) {
  const auto start = reinterpret_cast<uintptr_t>(page);
  const uintptr_t first = start >> bucketShift;
  const uintptr_t last = (start + mzMemTrackPageC::slotBytes - 1) >> bucketShift;
  for (uintptr_t bucket = first; bucket <= last; ++bucket) {
    mzMemTrackPageC** entries = entriesOf(bucket, true);
    unsigned free = perBucket;
    for (unsigned i = 0; entries && i < perBucket && free == perBucket; ++i)
      if (!entries[i]) free = i;
    if (free == perBucket) {
      if (bucket != first) erase(page);
      return false;
    }
    __atomic_store_n(&entries[free], page, __ATOMIC_RELEASE);
  }
  return true;
}

void mzMemTrackPageMapC::erase(mzMemTrackPageC* page) {
  const auto start = reinterpret_cast<uintptr_t>(page);
  const uintptr_t last = (start + mzMemTrackPageC::slotBytes - 1) >> bucketShift;
  for (uintptr_t bucket = start >> bucketShift; bucket <= last; ++bucket) {
    mzMemTrackPageC** entries = entriesOf(bucket, false);
    for (unsigned i = 0; entries && i < perBucket; ++i)
      if (entries[i] == page) __atomic_store_n(&entries[i], nullptr, __ATOMIC_RELEASE);
  }
}

mzMemTrackPageC* mzMemTrackPageMapC::holding(uintptr_t address) const {
  mzMemTrackPageC** entries = const_cast<mzMemTrackPageMapC*>(this)->entriesOf(address >> bucketShift, false);
  for (unsigned i = 0; entries && i < perBucket; ++i) {
    mzMemTrackPageC* page = __atomic_load_n(&entries[i], __ATOMIC_ACQUIRE);
    if (page && address - reinterpret_cast<uintptr_t>(page) < mzMemTrackPageC::slotBytes) return page;
  }
  return nullptr;
}

void mzMemTrackPageMapC::clear() {
  for (MidC*& mid : root_) {
    if (!mid) continue;
    for (LeafC* leaf : mid->leaves) std::free(leaf);
    std::free(mid);
    mid = nullptr;
  }
}

// ---- thread caches ------------------------------------------------------------------------

namespace {

constexpr size_t classCount = mzMemTrackC::classCount;

// A class's batch: the slots a cache takes from or gives back to the pages at once, about 4 KiB
// of them and 4 to 32. A cache holds at most two batches of a class.
constexpr uint32_t batchOf(size_t classIndex) {
  const size_t slots = 4096 / (mzMemTrackC::headerSize + classIndex * mzMemTrackC::granularity);
  return static_cast<uint32_t>(slots < 4 ? 4 : slots > 32 ? 32 : slots);
}
constexpr uint32_t largestBatch = 32;

struct CacheLayoutC {
  uint32_t offset[classCount];
  uint32_t total;
};
constexpr CacheLayoutC cacheLayout = [] {
  CacheLayoutC layout{};
  for (size_t i = 0; i < classCount; ++i) {
    layout.offset[i] = layout.total;
    layout.total += 2 * batchOf(i);
  }
  return layout;
}();

// Empty pages that batches may leave in the class lists before a sweep gives them back.
constexpr size_t sweepAfter = 16;

}  // namespace

// One thread's free slots, a stack per class whose top is handed out next. A cached slot keeps
// its owner field (unused or freed) and holds its page in the size field. The slots, counts and
// live are guarded by the cache's own lock; thread and next by the tracker's lock.
struct mzMemTrackCacheC {
  uint32_t lockWord = 0;
  // Allocations minus frees through this cache; folded into the tracker's count when stopped.
  intptr_t live = 0;
  uint32_t count[classCount] = {};
  mzMemTrackBlockHeaderC* slots[cacheLayout.total];
  mzMemTrackCacheC* next = nullptr;
  // The thread using the cache; cleared while the cache waits for a new thread.
  mzThreadIdC thread;

  mzMemTrackBlockHeaderC** stack(size_t classIndex) { return slots + cacheLayout.offset[classIndex]; }
  static uint32_t capacity(size_t classIndex) { return 2 * batchOf(classIndex); }
};

namespace {

void lockCache(mzMemTrackCacheC* cache) {
  while (__atomic_exchange_n(&cache->lockWord, 1u, __ATOMIC_ACQUIRE) != 0) {
    // Held by a report or a sweep, which may take a while: spin briefly, then yield.
    for (int i = 0; i < 100 && __atomic_load_n(&cache->lockWord, __ATOMIC_RELAXED); ++i)
      __builtin_ia32_pause();
    if (__atomic_load_n(&cache->lockWord, __ATOMIC_RELAXED)) std::this_thread::yield();
  }
}

void unlockCache(mzMemTrackCacheC* cache) { __atomic_store_n(&cache->lockWord, 0u, __ATOMIC_RELEASE); }

struct ThreadSlotC {
  // The generation and the cache of the tracker this thread used last.
  uint64_t serial;
  mzMemTrackCacheC* cache;
  // The tracker whose caches this thread holds locked, or null.
  const mzMemTrackC* stopping;
};
// Trivially destructible: a thread-local with a destructor would keep the module from unloading.
thread_local ThreadSlotC threadSlot{0, nullptr, nullptr};

// Generations of caches of all trackers of the module.
uint64_t lastSerial = 0;

uintptr_t ownerOf(const mzMemTrackBlockHeaderC* header) {
  return __atomic_load_n(&header->owner, __ATOMIC_ACQUIRE);
}

// Marks a live slot of the page freed; false when it was not live (freed twice, or by two
// threads at once).
bool claim(mzMemTrackBlockHeaderC* header, mzMemTrackPageC* page) {
  uintptr_t expected = reinterpret_cast<uintptr_t>(page);
  return __atomic_compare_exchange_n(&header->owner, &expected, mzMemTrackBlockHeaderC::freedOwner, false,
                                     __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}

// Makes a free slot (its page in the size field) a live block of size bytes.
void* handOut(mzMemTrackBlockHeaderC* slot, size_t size, size_t blockSize) {
  const uintptr_t page = slot->size;
  slot->size = size;
  if (size < blockSize) static_cast<unsigned char*>(slot->payload())[size] = 0xDF;
  __atomic_store_n(&slot->owner, page, __ATOMIC_RELEASE);
  return slot->payload();
}

void* popSlot(mzMemTrackCacheC* cache, size_t classIndex, size_t size) {
  mzMemTrackBlockHeaderC* slot = cache->stack(classIndex)[--cache->count[classIndex]];
  ++cache->live;
  return handOut(slot, size, classIndex * mzMemTrackC::granularity);
}

void pushSlot(mzMemTrackCacheC* cache, size_t classIndex, mzMemTrackBlockHeaderC* header,
              mzMemTrackPageC* page) {
  header->size = reinterpret_cast<uintptr_t>(page);
  cache->stack(classIndex)[cache->count[classIndex]++] = header;
  --cache->live;
}

}  // namespace

// ---- tracker ------------------------------------------------------------------------------

mzMemTrackC& mzMemTrackC::module() { return moduleTracker; }

void mzMemTrackC::readConfig() {
  mzCriticalSectionLockC guard(lock_);
  if (configRead_) return;
  configRead_ = true;
  int32_t bits = 0;
  std::string value;
  if (mzProcessEnvValue("MZMEMTRACK_LEAK", value)) bits |= mzMemTrackLeak;
  if (mzProcessEnvValue("MZMEMTRACK_TYPEINFO", value)) bits |= mzMemTrackTypeInfo;
  if (mzProcessEnvValue("MZMEMTRACK_LOCATION", value)) bits |= mzMemTrackLocation;
  __atomic_or_fetch(&flags_, bits, __ATOMIC_RELAXED);

  // The whole path of MZMEMTRACK_OUTPUT; else a file in the temporary folder.
  if (mzProcessEnvValue("MZMEMTRACK_OUTPUT", value)) {
    reportPath_ = strdup(value.c_str());
    return;
  }
  if (!mzProcessEnvValue("temp", value) && !mzProcessEnvValue("tmp", value) &&
      !mzProcessEnvValue("TMPDIR", value))
    value = "/tmp";
  const size_t bytes = value.size() + sizeof("/mzmemtrackout.txt");
  reportPath_ = static_cast<char*>(std::malloc(bytes));
  if (reportPath_) std::snprintf(reportPath_, bytes, "%s/mzmemtrackout.txt", value.c_str());
}

void mzMemTrackC::setFlags(int32_t flags) { __atomic_store_n(&flags_, flags, __ATOMIC_RELAXED); }

bool mzMemTrackC::isLiveLargeBlock(const mzMemTrackBlockHeaderC* header) const {
  return largeBlocks_.contains(reinterpret_cast<uintptr_t>(header), 1);
}

mzMemTrackPageC* mzMemTrackC::slotPage(const mzMemTrackBlockHeaderC* header) const {
  mzMemTrackPageC* page = pageHolding(header);
  if (!page) return nullptr;
  const uintptr_t offset = reinterpret_cast<uintptr_t>(header) - reinterpret_cast<uintptr_t>(page);
  return offset % page->slotSize == 0 && offset / page->slotSize < page->slotCount ? page : nullptr;
}

mzMemTrackBlockHeaderC* mzMemTrackC::liveHeaderOf(const void* payload) const {
  const auto p = reinterpret_cast<uintptr_t>(payload);
  if (p < headerSize) return nullptr;
  mzMemTrackBlockHeaderC* h = asHeader(p - headerSize);
  // Only headers inside live pages or of live large blocks are read.
  if (pageHolding(h)) {
    mzMemTrackPageC* page = slotPage(h);
    return page && ownerOf(h) == reinterpret_cast<uintptr_t>(page) ? h : nullptr;
  }
  return isLiveLargeBlock(h) ? h : nullptr;
}

mzMemTrackPageC* mzMemTrackC::newPage(size_t blockSize) {
  auto* page = static_cast<mzMemTrackPageC*>(rawAlloc(sizeof(mzMemTrackPageC), alignof(mzMemTrackPageC)));
  if (!page) return nullptr;
  page->slotSize = headerSize + blockSize;
  page->blockSize = blockSize;
  page->slotCount = mzMemTrackPageC::slotBytes / page->slotSize;
  page->next = nullptr;
  page->previous = nullptr;
  // Each slot links to the one before it; the last slot is handed out first.
  uintptr_t link = 0;
  for (uintptr_t i = 0; i < page->slotCount; ++i) {
    mzMemTrackBlockHeaderC* slot = page->slot(i);
    slot->owner = mzMemTrackBlockHeaderC::unusedOwner;
    slot->size = link;
    link = reinterpret_cast<uintptr_t>(slot);
  }
  page->firstFree = asHeader(link);
  page->used = 0;
  page->located = nullptr;
  page->magic = mzMemTrackPageC::magicValue;
  // Indexed once complete: frees on other threads look pages up without the lock.
  if (!pageIndex_.insert(page)) {
    std::free(page);
    return nullptr;
  }
  if (++pages_ > peakPages_) peakPages_ = pages_;
  return page;
}

mzMemTrackPageC* mzMemTrackC::newClassPage(size_t classIndex) {
  readConfig();
  mzMemTrackPageC* page = newPage(classIndex * granularity);
  if (page) classHeads_[classIndex] = page;
  return page;
}

void mzMemTrackC::freePage(mzMemTrackPageC* page) {
  pageIndex_.erase(page);
  std::free(page->located);
  std::free(page);
  --pages_;
}

mzMemTrackPageC*& mzMemTrackC::head(size_t listIndex) {
  return listIndex == fullList ? fullHead_ : classHeads_[listIndex];
}

void mzMemTrackC::pushFront(mzMemTrackPageC* page, size_t listIndex) {
  mzMemTrackPageC*& first = head(listIndex);
  page->previous = nullptr;
  page->next = first;
  if (page->next) page->next->previous = page;
  first = page;
}

void mzMemTrackC::unlink(mzMemTrackPageC* page, size_t listIndex) {
  if (page->previous)
    page->previous->next = page->next;
  else
    head(listIndex) = page->next;
  if (page->next) page->next->previous = page->previous;
  page->next = page->previous = nullptr;
}

mzMemTrackBlockHeaderC* mzMemTrackC::takeSlot(mzMemTrackPageC* page, size_t classIndex) {
  mzMemTrackBlockHeaderC* slot = page->firstFree;
  page->firstFree = asHeader(slot->size);
  slot->size = reinterpret_cast<uintptr_t>(page);
  if (++page->used == page->slotCount) {
    unlink(page, classIndex);
    pushFront(page, fullList);
  }
  return slot;
}

void mzMemTrackC::returnSlot(mzMemTrackBlockHeaderC* header, mzMemTrackPageC* page, bool giveBackEmpty) {
  const size_t classIndex = page->blockSize / granularity;
  header->size = reinterpret_cast<uintptr_t>(page->firstFree);
  page->firstFree = header;
  if (page->used == page->slotCount) {
    unlink(page, fullList);
    pushFront(page, classIndex);
  }
  if (--page->used != 0) return;
  // A class keeps its last empty page, except while exiting.
  if (!page->previous && !page->next && !__atomic_load_n(&exiting_, __ATOMIC_RELAXED)) return;
  if (giveBackEmpty)
    dropPage(page, classIndex);
  else
    ++surplusPages_;
}

void mzMemTrackC::dropPage(mzMemTrackPageC* page, size_t classIndex) {
  // No lookup of another thread may meet the page while it goes: they run under cache locks.
  const bool held = threadSlot.stopping == this;
  if (!held) lockAllCaches();
  unlink(page, classIndex);
  freePage(page);
  if (!held) unlockAllCaches();
}

void mzMemTrackC::dropSurplusPages() {
  const bool exiting = __atomic_load_n(&exiting_, __ATOMIC_RELAXED);
  for (size_t i = 0; i < classCount; ++i) {
    for (mzMemTrackPageC* page = classHeads_[i]; page;) {
      mzMemTrackPageC* next = page->next;
      if (page->used == 0 && (page->previous || page->next || exiting)) dropPage(page, i);
      page = next;
    }
  }
  surplusPages_ = 0;
}

void* mzMemTrackC::allocateLarge(size_t size) {
  mzCriticalSectionLockC guard(lock_);
  readConfig();
  auto* header = static_cast<mzMemTrackBlockHeaderC*>(rawAlloc(headerSize + size));
  if (!header) return nullptr;
  if (!largeBlocks_.insert(reinterpret_cast<uintptr_t>(header), 1)) {
    std::free(header);
    return nullptr;
  }
  header->owner = mzMemTrackBlockHeaderC::largeOwner;
  header->size = size;
  ++live_;
  largeBytes_ += size;
  if (largeBytes_ > peakLargeBytes_) peakLargeBytes_ = largeBytes_;
  return header->payload();
}

void mzMemTrackC::releaseLarge(void* block) {
  const auto p = reinterpret_cast<uintptr_t>(block);
  mzMemTrackBlockHeaderC* header = p >= headerSize ? asHeader(p - headerSize) : nullptr;
  // A header inside a page that is no slot of it is no block either.
  if (!header || pageHolding(header) || !isLiveLargeBlock(header)) {
    reportError("free called on free object\n");
    return;
  }
  --live_;
  header->owner = mzMemTrackBlockHeaderC::freedOwner;
  largeBlocks_.erase(reinterpret_cast<uintptr_t>(header), 1);
  largeBytes_ -= header->size;
  std::free(header);
}

// Not inlined, and the walk not a tail call: every stack starts with the same frames of the
// tracker (this one, allocateDirect's and allocateSlow's), which its text leaves out.
__attribute__((noinline)) void mzMemTrackC::recordLocation(mzDbgStackC& stack) {
  mzDbgCaptureStack(stack);
  __asm__ volatile("" ::: "memory");
}

// The allocation stack of one slot; present is 0 while the slot's block has none.
struct mzMemTrackLocatedS {
  uintptr_t present;
  mzDbgStackC stack;
};

void mzMemTrackC::keepLocation(mzMemTrackBlockHeaderC* header, mzMemTrackPageC* page,
                               const mzDbgStackC& stack) {
  mzMemTrackLocatedS* located = __atomic_load_n(&page->located, __ATOMIC_ACQUIRE);
  if (!located) {
    // Threads holding blocks of the same page may make the entries at once: one table is kept.
    auto* made = static_cast<mzMemTrackLocatedS*>(std::calloc(page->slotCount, sizeof(mzMemTrackLocatedS)));
    if (!made) return;  // a missing location record only makes the reports poorer
    if (__atomic_compare_exchange_n(&page->located, &located, made, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE)) {
      located = made;
      __atomic_store_n(&hasLocations_, true, __ATOMIC_RELAXED);
    } else {
      std::free(made);
    }
  }
  mzMemTrackLocatedS& entry = located[slotIndex(header, page)];
  entry.stack = stack;
  entry.present = 1;
}

void mzMemTrackC::dropLocation(mzMemTrackBlockHeaderC* header, mzMemTrackPageC* page) {
  if (mzMemTrackLocatedS* located = __atomic_load_n(&page->located, __ATOMIC_ACQUIRE))
    located[slotIndex(header, page)].present = 0;
}

bool mzMemTrackC::locationOf(const mzMemTrackBlockHeaderC* header, mzDbgStackC& stack) const {
  // Reports ask for every block: without any stack they answer at once.
  if (!__atomic_load_n(&hasLocations_, __ATOMIC_RELAXED)) return false;
  mzMemTrackPageC* page = slotPage(header);
  const mzMemTrackLocatedS* located = page ? __atomic_load_n(&page->located, __ATOMIC_ACQUIRE) : nullptr;
  if (!located || !located[slotIndex(header, page)].present) return false;
  stack = located[slotIndex(header, page)].stack;
  return true;
}

bool mzMemTrackC::directAllocation() const {
  return (flags() & mzMemTrackLocation) || __atomic_load_n(&exiting_, __ATOMIC_RELAXED);
}

bool mzMemTrackC::directRelease() const { return __atomic_load_n(&exiting_, __ATOMIC_RELAXED); }

mzMemTrackCacheC* mzMemTrackC::fastCache() const {
  const ThreadSlotC& slot = threadSlot;
  if (!slot.cache || slot.stopping == this || slot.serial != __atomic_load_n(&serial_, __ATOMIC_ACQUIRE))
    return nullptr;
  return slot.cache;
}

mzMemTrackCacheC* mzMemTrackC::threadCache() {
  ThreadSlotC& slot = threadSlot;
  if (slot.stopping == this || __atomic_load_n(&exiting_, __ATOMIC_RELAXED)) return nullptr;
  if (slot.cache && slot.serial == serial_) return slot.cache;
  if (serial_ == 0)
    __atomic_store_n(&serial_, __atomic_add_fetch(&lastSerial, 1, __ATOMIC_RELAXED), __ATOMIC_RELEASE);
  // The thread's own cache (it used another tracker meanwhile), else one that waits for a thread
  // or whose thread has ended, taken over with its slots and count, else a new one.
  const DWORD self = GetCurrentThreadId();
  mzMemTrackCacheC* found = nullptr;
  for (mzMemTrackCacheC* cache = caches_; cache && !found; cache = cache->next)
    if (cache->thread.id() == self) found = cache;
  for (mzMemTrackCacheC* cache = caches_; cache && !found; cache = cache->next)
    if (cache->thread.id() == 0) found = cache;
  // Asking whether a thread has ended may read /proc: a few caches per new thread, in turn.
  for (int i = 0; i < 4 && caches_ && !found; ++i) {
    if (!nextToCheck_) nextToCheck_ = caches_;
    if (hasEnded(nextToCheck_)) found = nextToCheck_;
    nextToCheck_ = nextToCheck_->next;
  }
  if (found) {
    found->thread.setCurrent();
  } else {
    void* memory = rawAlloc(sizeof(mzMemTrackCacheC), 64);
    if (!memory) return nullptr;
    found = new (memory) mzMemTrackCacheC();
    found->next = caches_;
    caches_ = found;
  }
  slot.serial = serial_;
  slot.cache = found;
  return found;
}

bool mzMemTrackC::refill(mzMemTrackCacheC* cache, size_t classIndex) {
  const uint32_t batch = batchOf(classIndex);
  mzMemTrackBlockHeaderC* taken[largestBatch];
  uint32_t n = 0;
  while (n < batch) {
    mzMemTrackPageC* page = classHeads_[classIndex];
    if (!page) {
      if (n) break;
      if (!(page = newClassPage(classIndex))) return false;
    }
    taken[n++] = takeSlot(page, classIndex);
  }
  // The first slot taken goes on top, so slots leave a page in the same order as without caches.
  mzMemTrackBlockHeaderC** stack = cache->stack(classIndex);
  for (uint32_t i = 0; i < n; ++i) stack[i] = taken[n - 1 - i];
  cache->count[classIndex] = n;
  return true;
}

void mzMemTrackC::giveBack(mzMemTrackCacheC* cache, size_t classIndex, uint32_t count, bool giveBackEmpty) {
  // From the bottom: the page free lists end up as if the slots had never been cached.
  mzMemTrackBlockHeaderC** stack = cache->stack(classIndex);
  for (uint32_t i = 0; i < count; ++i)
    returnSlot(stack[i], reinterpret_cast<mzMemTrackPageC*>(stack[i]->size), giveBackEmpty);
  const uint32_t left = cache->count[classIndex] - count;
  std::memmove(stack, stack + count, left * sizeof(*stack));
  cache->count[classIndex] = left;
}

void mzMemTrackC::sweep() {
  lockAllCaches();
  for (mzMemTrackCacheC* cache = caches_; cache; cache = cache->next) {
    if (!hasEnded(cache)) continue;
    handBack(cache);
    cache->thread.clear();
  }
  dropSurplusPages();
  unlockAllCaches();
}

bool mzMemTrackC::hasEnded(mzMemTrackCacheC* cache) {
  return cache->thread.id() != 0 && !cache->thread.isRunning();
}

void mzMemTrackC::handBack(mzMemTrackCacheC* cache) {
  for (size_t i = 0; i < classCount; ++i)
    if (cache->count[i]) giveBack(cache, i, cache->count[i], true);
  live_ += static_cast<size_t>(cache->live);
  cache->live = 0;
}

void mzMemTrackC::lockAllCaches() {
  for (mzMemTrackCacheC* cache = caches_; cache; cache = cache->next) lockCache(cache);
  threadSlot.stopping = this;
}

void mzMemTrackC::unlockAllCaches() {
  threadSlot.stopping = nullptr;
  for (mzMemTrackCacheC* cache = caches_; cache; cache = cache->next) unlockCache(cache);
}

void mzMemTrackC::stopCaches(bool reclaimEnded) {
  if (stopDepth_++ != 0) return;
  lockAllCaches();
  for (mzMemTrackCacheC* cache = caches_; cache; cache = cache->next) {
    handBack(cache);
    if (reclaimEnded && hasEnded(cache)) cache->thread.clear();
  }
  dropSurplusPages();
}

void mzMemTrackC::resumeCaches() {
  if (--stopDepth_ == 0) unlockAllCaches();
}

void mzMemTrackC::freeCaches() {
  while (mzMemTrackCacheC* cache = caches_) {
    caches_ = cache->next;
    cache->~mzMemTrackCacheC();
    std::free(cache);
  }
  nextToCheck_ = nullptr;
  __atomic_store_n(&serial_, uint64_t{0}, __ATOMIC_RELEASE);
}

mzMemTrackStoppedC::mzMemTrackStoppedC(mzMemTrackC& tracker, bool reclaimEnded) : tracker_(tracker) {
  tracker_.lock_.lock();
  tracker_.stopCaches(reclaimEnded);
}

mzMemTrackStoppedC::~mzMemTrackStoppedC() {
  tracker_.resumeCaches();
  tracker_.lock_.unlock();
}

void* mzMemTrackC::allocate(size_t size) {
  if (size > largestRequest) return nullptr;
  const size_t classIndex = classOf(size);
  if (classIndex >= classCount) return allocateLarge(size);
  if (mzMemTrackCacheC* cache = fastCache(); cache && !directAllocation()) {
    lockCache(cache);
    if (cache->count[classIndex] != 0) {
      void* block = popSlot(cache, classIndex, size);
      unlockCache(cache);
      return block;
    }
    unlockCache(cache);
  }
  return allocateSlow(classIndex, size);
}

void* mzMemTrackC::allocateSlow(size_t classIndex, size_t size) {
  // With allocation stacks the block is taken directly, which takes the lock after the stack. Not
  // a tail call: the stack keeps this frame (see recordLocation).
  if (flags() & mzMemTrackLocation) {
    void* block = allocateDirect(classIndex, size);
    __asm__ volatile("" ::: "memory");
    return block;
  }
  mzCriticalSectionLockC guard(lock_);
  mzMemTrackCacheC* cache = directAllocation() ? nullptr : threadCache();
  if (!cache) return allocateDirect(classIndex, size);
  lockCache(cache);
  void* block =
      cache->count[classIndex] != 0 || refill(cache, classIndex) ? popSlot(cache, classIndex, size) : nullptr;
  unlockCache(cache);
  return block;
}

__attribute__((noinline)) void* mzMemTrackC::allocateDirect(size_t classIndex, size_t size) {
  // The stack is walked before any lock is taken, so that threads recording stacks walk at once;
  // the block then comes from the thread's cache where it has one, as without stacks.
  mzDbgStackC stack;
  const bool located = (flags() & mzMemTrackLocation) != 0;
  if (located) recordLocation(stack);
  auto fromCache = [&](mzMemTrackCacheC* cache, bool mayRefill) -> void* {
    lockCache(cache);
    void* block = cache->count[classIndex] != 0 || (mayRefill && refill(cache, classIndex))
                      ? popSlot(cache, classIndex, size)
                      : nullptr;
    if (block) {
      mzMemTrackBlockHeaderC* header = mzMemTrackBlockHeaderC::of(block);
      keepLocation(header, reinterpret_cast<mzMemTrackPageC*>(ownerOf(header)), stack);
    }
    unlockCache(cache);
    return block;
  };
  const bool exiting = __atomic_load_n(&exiting_, __ATOMIC_RELAXED);
  if (located && !exiting)
    if (mzMemTrackCacheC* cache = fastCache())
      if (void* block = fromCache(cache, false)) return block;
  mzCriticalSectionLockC guard(lock_);
  if (located && !exiting)
    if (mzMemTrackCacheC* cache = threadCache()) return fromCache(cache, true);
  mzMemTrackPageC* page = classHeads_[classIndex];
  if (!page && !(page = newClassPage(classIndex))) return nullptr;
  mzMemTrackBlockHeaderC* slot = takeSlot(page, classIndex);
  void* block = handOut(slot, size, classIndex * granularity);
  ++live_;
  if (located) keepLocation(slot, page, stack);
  return block;
}

void mzMemTrackC::release(void* block) {
  if (!block) return;
  if (mzMemTrackCacheC* cache = fastCache(); cache && !directRelease()) {
    mzMemTrackBlockHeaderC* header = asHeader(reinterpret_cast<uintptr_t>(block) - headerSize);
    lockCache(cache);
    // The page cannot go while this cache is locked: pages are freed with every cache stopped.
    if (mzMemTrackPageC* page = slotPage(header)) {
      const size_t classIndex = page->blockSize / granularity;
      if (cache->count[classIndex] < mzMemTrackCacheC::capacity(classIndex)) {
        const bool live = claim(header, page);
        if (live) {
          dropLocation(header, page);
          pushSlot(cache, classIndex, header, page);
        }
        unlockCache(cache);
        if (!live) reportError("free called on free object\n");
        return;
      }
    }
    unlockCache(cache);
  }
  releaseSlow(block);
}

void mzMemTrackC::releaseSlow(void* block) {
  mzCriticalSectionLockC guard(lock_);
  const auto p = reinterpret_cast<uintptr_t>(block);
  mzMemTrackBlockHeaderC* header = asHeader(p - headerSize);
  mzMemTrackPageC* page = p >= headerSize ? slotPage(header) : nullptr;
  if (!page) return releaseLarge(block);
  mzMemTrackCacheC* cache = directRelease() ? nullptr : threadCache();
  if (!cache) return releaseDirect(header, page);
  lockCache(cache);
  const bool live = claim(header, page);
  if (live) {
    dropLocation(header, page);
    const size_t classIndex = page->blockSize / granularity;
    if (cache->count[classIndex] == mzMemTrackCacheC::capacity(classIndex))
      giveBack(cache, classIndex, batchOf(classIndex), false);
    pushSlot(cache, classIndex, header, page);
  }
  unlockCache(cache);
  if (!live)
    reportError("free called on free object\n");
  else if (surplusPages_ >= sweepAfter)
    sweep();
}

void mzMemTrackC::releaseDirect(mzMemTrackBlockHeaderC* header, mzMemTrackPageC* page) {
  if (!claim(header, page)) {
    reportError("free called on free object\n");
    return;
  }
  --live_;
  dropLocation(header, page);  // also a record made before bit 4 was cleared
  returnSlot(header, page, true);
}

bool mzMemTrackC::liveSize(const void* block, size_t& size) {
  const auto* header = asHeader(reinterpret_cast<uintptr_t>(block) - headerSize);
  if (mzMemTrackCacheC* cache = fastCache()) {
    lockCache(cache);
    mzMemTrackPageC* page = slotPage(header);
    const bool live = page && ownerOf(header) == reinterpret_cast<uintptr_t>(page);
    if (live) size = header->size;
    unlockCache(cache);
    if (page) return live;
  }
  mzCriticalSectionLockC guard(lock_);
  header = liveHeaderOf(block);
  if (header) size = header->size;
  return header != nullptr;
}

void* mzMemTrackC::reallocate(void* block, size_t size) {
  if (!block) return allocate(size);
  size_t oldSize = 0;
  if (!liveSize(block, oldSize)) {
    reportError("free called on free object\n");
    return nullptr;
  }
  void* fresh = allocate(size);
  if (!fresh) return nullptr;
  std::memcpy(fresh, block, size < oldSize ? size : oldSize);
  release(block);
  return fresh;
}

void mzMemTrackC::shutdown() {
  mzCriticalSectionLockC guard(lock_);
  {
    mzMemTrackStoppedC stopped(*this, false);
    __atomic_store_n(&exiting_, true, __ATOMIC_RELAXED);
    exitReportUnwritten_ = false;
    if (flags() & mzMemTrackLeak) {
      writeReport();
      exitReportUnwritten_ = reportUnwritten_;
    }
    // With live blocks left nothing is given back.
    if (live_ != 0) return;
  }
  // The caches are empty, and every later call takes the direct path: wait for any thread still
  // inside a cache, then free them.
  lockAllCaches();
  threadSlot.stopping = nullptr;
  freeCaches();
  discardReportTables();
  for (size_t i = 0; i < classCount; ++i) {
    while (mzMemTrackPageC* page = classHeads_[i]) {
      unlink(page, i);
      freePage(page);
    }
  }
  __atomic_store_n(&hasLocations_, false, __ATOMIC_RELAXED);
  pageIndex_.clear();
  largeBlocks_.clear();
  std::free(reportPath_);
  reportPath_ = nullptr;
  configRead_ = false;
}

mzMemTrackPageC* mzMemTrackC::listHead(size_t listIndex) {
  mzMemTrackStoppedC stopped(*this, false);
  return head(listIndex);
}

size_t mzMemTrackC::peakOsBytes() {
  mzCriticalSectionLockC guard(lock_);
  return peakLargeBytes_;
}

size_t mzMemTrackC::peakPageBytes() {
  mzCriticalSectionLockC guard(lock_);
  return peakPages_ * mzMemTrackPageC::slotBytes;
}

size_t mzMemTrackC::liveCount() {
  mzMemTrackStoppedC stopped(*this, false);
  return live_;
}

size_t mzMemTrackC::pageCount() {
  mzMemTrackStoppedC stopped(*this, false);
  return pages_;
}

size_t mzMemTrackC::largeBytes() {
  mzCriticalSectionLockC guard(lock_);
  return largeBytes_;
}

size_t mzMemTrackC::cacheCount() {
  mzCriticalSectionLockC guard(lock_);
  size_t count = 0;
  for (mzMemTrackCacheC* cache = caches_; cache; cache = cache->next) ++count;
  return count;
}

void mzMemTrackSetFlags(int32_t flags) { mzMemTrackC::module().setFlags(flags); }
void mzMemTrackReadConfig() { mzMemTrackC::module().readConfig(); }
size_t mzMemTrackPeakOsBytes() { return mzMemTrackC::module().peakOsBytes(); }
size_t mzMemTrackPeakPageBytes() { return mzMemTrackC::module().peakPageBytes(); }
size_t mzMemTrackPeakBytes() { return mzMemTrackPeakOsBytes() + mzMemTrackPeakPageBytes(); }
