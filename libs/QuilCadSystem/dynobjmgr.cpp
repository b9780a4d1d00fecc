#include "QuilCadSystem/dynobjmgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "QuilCadSystem/mzDbgStack.h"

namespace {

// Buckets of the page index: a page's slot area (10000 bytes) spans at most two.
constexpr unsigned bucketShift = 14;
static_assert(mzMemTrackPageC::slotBytes < (size_t{1} << bucketShift));

// Requests above this are refused, so that no size computation below can wrap.
constexpr size_t largestRequest = (size_t{1} << 62);

mzMemTrackC moduleTracker;

void* rawAlloc(size_t bytes) {
  void* memory = nullptr;
  // The standard allocator with the payload alignment the headers rely on.
  return posix_memalign(&memory, alignof(std::max_align_t), bytes) == 0 ? memory : nullptr;
}

mzMemTrackBlockHeaderC* asHeader(uintptr_t address) { return reinterpret_cast<mzMemTrackBlockHeaderC*>(address); }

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

// ---- tracker ------------------------------------------------------------------------------

mzMemTrackC& mzMemTrackC::module() { return moduleTracker; }

void mzMemTrackC::readConfig() {
  mzCriticalSectionLockC guard(lock_);
  if (configRead_) return;
  configRead_ = true;
  int32_t bits = 0;
  if (std::getenv("MZMEMTRACK_LEAK")) bits |= mzMemTrackLeak;
  if (std::getenv("MZMEMTRACK_TYPEINFO")) bits |= mzMemTrackTypeInfo;
  if (std::getenv("MZMEMTRACK_LOCATION")) bits |= mzMemTrackLocation;
  __atomic_or_fetch(&flags_, bits, __ATOMIC_RELAXED);

  // The whole path of MZMEMTRACK_OUTPUT; else a file in the temporary folder.
  if (const char* output = std::getenv("MZMEMTRACK_OUTPUT")) {
    reportPath_ = strdup(output);
    return;
  }
  const char* folder = std::getenv("temp");
  if (!folder) folder = std::getenv("tmp");
  if (!folder) folder = std::getenv("TMPDIR");
  if (!folder) folder = "/tmp";
  const size_t bytes = std::strlen(folder) + sizeof("/mzmemtrackout.txt");
  reportPath_ = static_cast<char*>(std::malloc(bytes));
  if (reportPath_) std::snprintf(reportPath_, bytes, "%s/mzmemtrackout.txt", folder);
}

void mzMemTrackC::setFlags(int32_t flags) { __atomic_store_n(&flags_, flags, __ATOMIC_RELAXED); }

bool mzMemTrackC::indexPage(mzMemTrackPageC* page) {
  const auto start = reinterpret_cast<uintptr_t>(page);
  const uintptr_t first = start >> bucketShift;
  const uintptr_t last = (start + mzMemTrackPageC::slotBytes - 1) >> bucketShift;
  if (!pageIndex_.insert(first, start)) return false;
  if (last != first && !pageIndex_.insert(last, start)) {
    pageIndex_.erase(first, start);
    return false;
  }
  return true;
}

void mzMemTrackC::unindexPage(mzMemTrackPageC* page) {
  const auto start = reinterpret_cast<uintptr_t>(page);
  pageIndex_.erase(start >> bucketShift, start);
  pageIndex_.erase((start + mzMemTrackPageC::slotBytes - 1) >> bucketShift, start);
}

mzMemTrackPageC* mzMemTrackC::pageHolding(const void* address) const {
  const auto a = reinterpret_cast<uintptr_t>(address);
  uintptr_t found = 0;
  pageIndex_.findValue(a >> bucketShift, [a, &found](uintptr_t start) {
    if (a - start >= mzMemTrackPageC::slotBytes) return false;
    found = start;
    return true;
  });
  return reinterpret_cast<mzMemTrackPageC*>(found);
}

bool mzMemTrackC::isLiveLargeBlock(const mzMemTrackBlockHeaderC* header) const {
  return largeBlocks_.contains(reinterpret_cast<uintptr_t>(header), 1);
}

mzMemTrackBlockHeaderC* mzMemTrackC::liveHeaderOf(const void* payload) const {
  const auto p = reinterpret_cast<uintptr_t>(payload);
  if (p < headerSize) return nullptr;
  const uintptr_t h = p - headerSize;
  // Only headers inside live pages or of live large blocks are read.
  if (mzMemTrackPageC* page = pageHolding(asHeader(h))) {
    const uintptr_t offset = h - reinterpret_cast<uintptr_t>(page);
    if (offset % page->slotSize != 0 || offset / page->slotSize >= page->slotCount) return nullptr;
    return asHeader(h)->owner == reinterpret_cast<uintptr_t>(page) ? asHeader(h) : nullptr;
  }
  return isLiveLargeBlock(asHeader(h)) ? asHeader(h) : nullptr;
}

mzMemTrackPageC* mzMemTrackC::newPage(size_t blockSize) {
  auto* page = static_cast<mzMemTrackPageC*>(rawAlloc(sizeof(mzMemTrackPageC)));
  if (!page) return nullptr;
  if (!indexPage(page)) {
    std::free(page);
    return nullptr;
  }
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
  page->magic = mzMemTrackPageC::magicValue;
  if (++pages_ > peakPages_) peakPages_ = pages_;
  return page;
}

void mzMemTrackC::freePage(mzMemTrackPageC* page) {
  unindexPage(page);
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
  if (page->previous) page->previous->next = page->next;
  else head(listIndex) = page->next;
  if (page->next) page->next->previous = page->previous;
  page->next = page->previous = nullptr;
}

void* mzMemTrackC::allocateLarge(size_t size) {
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

void mzMemTrackC::recordLocation(mzMemTrackBlockHeaderC* header) {
  if (!locations_) {
    locations_ = new (std::nothrow) std::map<uintptr_t, mzDbgStackC>();
    if (!locations_) return;
  }
  mzDbgStackC stack;
  mzDbgCaptureStack(stack);
  try {
    (*locations_)[reinterpret_cast<uintptr_t>(header)] = stack;
  } catch (const std::bad_alloc&) {
    // A missing location record only makes the reports poorer.
  }
}

void mzMemTrackC::dropLocation(mzMemTrackBlockHeaderC* header) {
  if (locations_) locations_->erase(reinterpret_cast<uintptr_t>(header));
}

void* mzMemTrackC::allocate(size_t size) {
  if (size > largestRequest) return nullptr;
  mzCriticalSectionLockC guard(lock_);
  const size_t classIndex = classOf(size);
  if (classIndex >= classCount) {
    readConfig();
    return allocateLarge(size);
  }
  const size_t blockSize = classIndex * granularity;
  mzMemTrackPageC* page = classHeads_[classIndex];
  if (!page) {
    readConfig();
    page = newPage(blockSize);
    if (!page) return nullptr;
    classHeads_[classIndex] = page;
  }
  mzMemTrackBlockHeaderC* slot = page->firstFree;
  page->firstFree = asHeader(slot->size);
  slot->owner = reinterpret_cast<uintptr_t>(page);
  slot->size = size;
  if (size < blockSize) static_cast<unsigned char*>(slot->payload())[size] = 0xDF;
  ++live_;
  if (flags() & mzMemTrackLocation) recordLocation(slot);
  if (++page->used == page->slotCount) {
    unlink(page, classIndex);
    pushFront(page, fullList);
  }
  return slot->payload();
}

void mzMemTrackC::release(void* block) {
  if (!block) return;
  mzCriticalSectionLockC guard(lock_);
  mzMemTrackBlockHeaderC* header = liveHeaderOf(block);
  if (!header) {
    reportError("free called on free object\n");
    return;
  }
  --live_;
  dropLocation(header);  // also a record made before bit 4 was cleared
  const uintptr_t owner = header->owner;
  header->owner = mzMemTrackBlockHeaderC::freedOwner;
  if (owner == mzMemTrackBlockHeaderC::largeOwner) {
    largeBlocks_.erase(reinterpret_cast<uintptr_t>(header), 1);
    largeBytes_ -= header->size;
    std::free(header);
    return;
  }
  auto* page = reinterpret_cast<mzMemTrackPageC*>(owner);
  const size_t classIndex = page->blockSize / granularity;
  header->size = reinterpret_cast<uintptr_t>(page->firstFree);
  page->firstFree = header;
  if (page->used == page->slotCount) {
    unlink(page, fullList);
    pushFront(page, classIndex);
  }
  if (--page->used != 0) return;
  // A class keeps its last empty page, except while exiting.
  if (!page->previous && !page->next && !exiting_) return;
  unlink(page, classIndex);
  freePage(page);
}

void* mzMemTrackC::reallocate(void* block, size_t size) {
  if (!block) return allocate(size);
  mzCriticalSectionLockC guard(lock_);
  mzMemTrackBlockHeaderC* header = liveHeaderOf(block);
  if (!header) {
    reportError("free called on free object\n");
    return nullptr;
  }
  void* fresh = allocate(size);
  if (!fresh) return nullptr;
  std::memcpy(fresh, block, size < header->size ? size : header->size);
  release(block);
  return fresh;
}

void mzMemTrackC::shutdown() {
  mzCriticalSectionLockC guard(lock_);
  exiting_ = true;
  if (flags() & mzMemTrackLeak) writeReport();
  if (live_ != 0) return;
  discardReportTables();
  for (size_t i = 0; i < classCount; ++i) {
    while (mzMemTrackPageC* page = classHeads_[i]) {
      unlink(page, i);
      freePage(page);
    }
  }
  delete locations_;
  locations_ = nullptr;
  pageIndex_.clear();
  largeBlocks_.clear();
  std::free(reportPath_);
  reportPath_ = nullptr;
  configRead_ = false;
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
  mzCriticalSectionLockC guard(lock_);
  return live_;
}

size_t mzMemTrackC::pageCount() {
  mzCriticalSectionLockC guard(lock_);
  return pages_;
}

size_t mzMemTrackC::largeBytes() {
  mzCriticalSectionLockC guard(lock_);
  return largeBytes_;
}

void mzMemTrackSetFlags(int32_t flags) { mzMemTrackC::module().setFlags(flags); }
void mzMemTrackReadConfig() { mzMemTrackC::module().readConfig(); }
size_t mzMemTrackPeakOsBytes() { return mzMemTrackC::module().peakOsBytes(); }
size_t mzMemTrackPeakPageBytes() { return mzMemTrackC::module().peakPageBytes(); }
size_t mzMemTrackPeakBytes() { return mzMemTrackPeakOsBytes() + mzMemTrackPeakPageBytes(); }
