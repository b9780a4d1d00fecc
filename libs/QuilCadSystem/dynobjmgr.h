// The tracked memory manager: small blocks from pages of fixed-size slots, one list of pages
// per 16-byte size class, large blocks from the standard allocator. Every block carries a
// header naming its page, so that reports can walk all live blocks.
//
// Layout on 64-bit builds: a header of two pointer-sized fields (owner, size) stands in front of
// every block, so the payload is the header's address plus 16. Block sizes are rounded to 16
// bytes, which keeps every payload aligned to alignof(std::max_align_t). Requests of up to 2048
// bytes are page blocks (classes 0 to 128); larger ones are large blocks.
//
// Threads: each thread that allocates gets a cache of free slots per class, taken from and given
// back to the pages in batches under the tracker's lock; allocating and freeing a page block
// otherwise take only the thread's own cache lock. A slot in a cache counts as used by its page.
// The live and page counts, the lists, every report and snapshot first stop all caches (take
// every cache's lock) and hand their slots back to the pages, so they see the lists and counters
// as if no cache existed. Empty pages that batches leave are given back by the next sweep or stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "QuilCadSystem/mzCriticalSection.h"

struct mzDbgStackC;

// Setting bits of the tracker.
constexpr int32_t mzMemTrackTypeInfo = 1;  // reports name blocks by type (else "unk")
constexpr int32_t mzMemTrackLeak = 2;      // the exit step writes the leak report
constexpr int32_t mzMemTrackLocation = 4;  // page blocks record the stack of their allocation

struct mzMemTrackBlockHeaderC {
  // The page of a live page block; largeOwner, unusedOwner or freedOwner otherwise.
  uintptr_t owner;
  // The requested size; in a free page slot the link to the next free slot (0 ends the list).
  uintptr_t size;

  static constexpr uintptr_t unusedOwner = 0;
  static constexpr uintptr_t freedOwner = static_cast<uintptr_t>(-1);
  static constexpr uintptr_t largeOwner = static_cast<uintptr_t>(-2);

  void* payload() { return reinterpret_cast<unsigned char*>(this) + sizeof(*this); }
  static mzMemTrackBlockHeaderC* of(void* payload) {
    return reinterpret_cast<mzMemTrackBlockHeaderC*>(static_cast<unsigned char*>(payload) -
                                                     sizeof(mzMemTrackBlockHeaderC));
  }
  bool isLive() const { return owner != unusedOwner && owner != freedOwner; }
};
static_assert(sizeof(mzMemTrackBlockHeaderC) == 2 * sizeof(void*));
static_assert(sizeof(mzMemTrackBlockHeaderC) % alignof(std::max_align_t) == 0);

struct mzMemTrackLocatedS;

// One page: slotBytes bytes of slots followed by the trailer. The trailer's fields are
// pointer-sized on 64-bit builds. The fields every free reads (the slot geometry) lie on a cache
// line of their own, apart from those that batches of other threads write (the list links, the
// free list and the count): a write there would otherwise take the line from every thread that
// frees a block of the page.
struct alignas(64) mzMemTrackPageC {
  static constexpr size_t slotBytes = 10000;
  static constexpr uintptr_t magicValue = 0x11223344;

  unsigned char slots[slotBytes];
  alignas(64) uintptr_t magic;
  uintptr_t slotSize;   // header + block size
  uintptr_t blockSize;  // the size class's size
  uintptr_t slotCount;  // slotBytes / slotSize
  // The allocation stacks of the slots, one entry per slot; made when a block of the page first
  // records its stack (null until then). Each entry is written only by the thread that holds its
  // slot's block, and read by reports with every cache stopped.
  mzMemTrackLocatedS* located;
  alignas(64) mzMemTrackPageC* next;
  mzMemTrackPageC* previous;
  mzMemTrackBlockHeaderC* firstFree;  // null when the page is full
  uintptr_t used;                     // live blocks and slots in thread caches

  mzMemTrackBlockHeaderC* slot(uintptr_t index) {
    return reinterpret_cast<mzMemTrackBlockHeaderC*>(slots + index * slotSize);
  }
};
static_assert(mzMemTrackPageC::slotBytes % alignof(std::max_align_t) == 0);

// An open-addressing table of (key, value) pairs of nonzero words; a key may appear with
// several values. Memory comes from the standard allocator. Not thread-safe on its own.
class mzMemTrackAddressTableC {
 public:
  // False when the table could not grow; nothing is added then.
  bool insert(uintptr_t key, uintptr_t value);
  void erase(uintptr_t key, uintptr_t value);
  bool contains(uintptr_t key, uintptr_t value) const;
  // Calls visit(value) for every pair of the key until it answers true; true when it did.
  template <class F>
  bool findValue(uintptr_t key, F&& visit) const {
    if (!slots_) return false;
    for (size_t i = home(key);; i = (i + 1) & mask_) {
      if (slots_[i].key == 0) return false;
      if (slots_[i].key == key && visit(slots_[i].value)) return true;
    }
  }
  size_t size() const { return count_; }
  // Gives the memory back; the table is empty afterwards.
  void clear();

 private:
  struct Slot {
    uintptr_t key;
    uintptr_t value;
  };
  size_t home(uintptr_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
  }
  bool grow();

  Slot* slots_;
  size_t mask_;
  size_t count_;
  unsigned shift_;
};

// Pages by the 16 KiB buckets their slot areas touch, read without the tracker's lock: entries
// are added under the lock and removed only while every thread cache is stopped, and no node is
// freed before clear(). Covers addresses below 2^48 (insert refuses others). Zero-filled storage
// is an empty map.
class mzMemTrackPageMapC {
 public:
  static constexpr unsigned bucketShift = 14;
  // False when the page lies out of range or a node cannot be had; nothing is added then.
  bool insert(mzMemTrackPageC* page);
  void erase(mzMemTrackPageC* page);
  // The indexed page whose slot area holds the address, or null. Any thread.
  mzMemTrackPageC* holding(uintptr_t address) const;
  // Gives every node back; the map is empty afterwards.
  void clear();

 private:
  static constexpr unsigned leafBits = 10;
  static constexpr unsigned midBits = 12;
  static constexpr unsigned rootBits = 12;
  // Slot areas are 10000 bytes of allocations a whole page (more than 10000 bytes) apart: at most three of
  // them touch one bucket.
  static constexpr unsigned perBucket = 3;
  struct LeafC {
    mzMemTrackPageC* pages[size_t{1} << leafBits][perBucket];
  };
  struct MidC {
    LeafC* leaves[size_t{1} << midBits];
  };
  // The entries of a bucket, or null; create makes missing nodes (under the tracker's lock).
  mzMemTrackPageC** entriesOf(uintptr_t bucket, bool create);

  MidC* root_[size_t{1} << rootBits];
};

struct mzMemTrackKindTableC;
struct mzMemTrackCacheC;

// The tracker. Zero-filled storage is a valid empty tracker: the module-wide one is a static
// object usable before its construction (which does nothing); other instances are
// value-initialised (mzMemTrackC()) and handed back with shutdown() once every block is freed.
// Allocating and freeing page blocks take the calling thread's cache lock, and the tracker's
// recursive lock only to move a batch; every other operation takes the tracker's lock and stops
// the caches. Lock order: the tracker's lock before any cache lock.
class mzMemTrackC {
 public:
  static constexpr size_t headerSize = sizeof(mzMemTrackBlockHeaderC);
  static constexpr size_t granularity = 16;
  static constexpr size_t largestPageBlock = 2048;
  static constexpr size_t classCount = largestPageBlock / granularity + 1;
  // The list number of the full list in walks: after the class lists.
  static constexpr size_t fullList = classCount;

  // The module-wide tracker.
  static mzMemTrackC& module();

  // A block of size bytes aligned to 16 (a distinct one for 0), or null when the size is
  // too large or the standard allocator has no memory (the counters then stay as they were).
  void* allocate(size_t size);
  // A new block with the smaller of the two sizes copied; the old block is freed. Null when
  // the new block cannot be had (the old one is kept) or block is not a live block (reported).
  void* reallocate(void* block, size_t size);
  // Null does nothing. A pointer that is no live block of this tracker (freed twice) is reported
  // through reportError and changes nothing.
  void release(void* block);
  // Exit step: sets the exiting mark, writes the leak report with setting bit 2 and, when no
  // block is live, gives every page back.
  void shutdown();
  // The leak report of the last exit step could not be written to the report file.
  bool exitReportUnwritten() const { return exitReportUnwritten_; }

  // Adds the bits of the MZMEMTRACK_* variables and sets the report file path; once.
  void readConfig();
  void setFlags(int32_t flags);
  int32_t flags() const { return __atomic_load_n(&flags_, __ATOMIC_RELAXED); }

  // liveCount and pageCount hand every thread cache back first; the peaks count the pages that
  // hold cached slots too.
  size_t peakOsBytes();
  size_t peakPageBytes();
  size_t liveCount();
  size_t pageCount();
  size_t largeBytes();
  // Thread caches held, in use or waiting for the next new thread; for tests.
  size_t cacheCount();

  // The head of class list classIndex, or of the full list (fullList); for walks and tests.
  // Hands the thread caches back first, so that the lists hold every free slot.
  mzMemTrackPageC* listHead(size_t listIndex);
  // The class of a request of size bytes (may be classCount or more for large blocks).
  static size_t classOf(size_t size) { return (size + granularity - 1) / granularity; }

  // The live page whose slot area holds the address, or null.
  mzMemTrackPageC* pageHolding(const void* address) const {
    return pageIndex_.holding(reinterpret_cast<uintptr_t>(address));
  }
  // The allocation stack recorded for a live page block's header; false when it has none.
  bool locationOf(const mzMemTrackBlockHeaderC* header, mzDbgStackC& stack) const;
  // The live block header for a payload pointer (page slot or large block), or null.
  mzMemTrackBlockHeaderC* liveHeaderOf(const void* payload) const;
  bool isLiveLargeBlock(const mzMemTrackBlockHeaderC* header) const;

  // The report file path (empty until the settings are read).
  const char* reportPath() const { return reportPath_ ? reportPath_ : ""; }
  // Writes text to standard output and appends it to the report file; 0 when the file cannot
  // be opened or written. Only a regular file of the current user is appended to (the path may
  // lie in a shared folder); the first failure is said on standard error, with its reason.
  int output(const std::string& text);
  // message, "stack track :\n" and the current call stack, written out.
  void reportError(const char* message);

  // Reports (dynobjop.cpp); each runs with the tracker stopped (mzMemTrackStoppedC) and changes
  // no block.
  // The summary and, with setting bit 2, the detail report, written out (also the leak report).
  void writeReport();
  // Replaces text with the summary and, with setting bit 2, the detail report.
  void reportText(std::string& text);
  // Append the check of pages and slots, the summary by kind, the detail report.
  void checkReport(std::string& text);
  void summaryReport(std::string& text);
  void detailReport(std::string& text);
  void takeSnapshot();
  // Replaces text with the comparison of the live kinds against the last snapshot.
  void compareSnapshot(std::string& text);
  // Replaces text with the inspection of the address and writes it out; the output's result.
  int inspectAddress(const void* address, std::string& text);
  // 1 when the page holding the address is sound or no page holds it, 0 when it is damaged.
  int checkAddress(const void* address);
  mzCriticalSectionC& lock() { return lock_; }

 private:
  friend class mzMemTrackStoppedC;
  mzMemTrackPageC* newPage(size_t blockSize);
  mzMemTrackPageC* newClassPage(size_t classIndex);
  void freePage(mzMemTrackPageC* page);
  mzMemTrackPageC*& head(size_t listIndex);
  void pushFront(mzMemTrackPageC* page, size_t listIndex);
  void unlink(mzMemTrackPageC* page, size_t listIndex);
  void* allocateLarge(size_t size);
  void releaseLarge(void* block);
  // The allocation stack, walked without any lock, then kept in the entry of the block's slot.
  void recordLocation(mzDbgStackC& stack);
  void keepLocation(mzMemTrackBlockHeaderC* header, mzMemTrackPageC* page, const mzDbgStackC& stack);
  static void dropLocation(mzMemTrackBlockHeaderC* header, mzMemTrackPageC* page);

  // The page of which the header is a slot, or null.
  mzMemTrackPageC* slotPage(const mzMemTrackBlockHeaderC* header) const;
  // Takes the first free slot of a page of the class list; the page moves to the full list when
  // it has none left.
  mzMemTrackBlockHeaderC* takeSlot(mzMemTrackPageC* page, size_t classIndex);
  // Puts a free slot back into its page. A page left empty is given back at once when
  // giveBackEmpty is set (and caches may be stopped), else counted for the next sweep.
  void returnSlot(mzMemTrackBlockHeaderC* header, mzMemTrackPageC* page, bool giveBackEmpty);
  // Unlinks and frees an empty page, stopping the caches for it unless this thread holds them.
  void dropPage(mzMemTrackPageC* page, size_t classIndex);
  // Frees the empty pages a class keeps beyond its last one (all of them while exiting).
  void dropSurplusPages();

  // Without caches: under the tracker's lock, pages changed directly (exit). With allocation
  // stacks every allocation comes here: allocateDirect walks the stack first, without a lock, then
  // takes a slot from the thread's cache, or from the pages under the tracker's lock.
  bool directAllocation() const;
  bool directRelease() const;
  void* allocateDirect(size_t classIndex, size_t size);
  void releaseDirect(mzMemTrackBlockHeaderC* header, mzMemTrackPageC* page);
  void* allocateSlow(size_t classIndex, size_t size);
  void releaseSlow(void* block);

  // The calling thread's cache when it has one and the caches are not stopped by this thread.
  mzMemTrackCacheC* fastCache() const;
  // The calling thread's cache, registered or taken over from an ended thread (under the lock);
  // null while exiting or when none can be had.
  mzMemTrackCacheC* threadCache();
  bool refill(mzMemTrackCacheC* cache, size_t classIndex);
  // Gives the count oldest slots of a class back to their pages.
  void giveBack(mzMemTrackCacheC* cache, size_t classIndex, uint32_t count, bool giveBackEmpty);
  // With every cache stopped: hands back the caches of ended threads and frees surplus empty
  // pages; after batches left enough of them.
  void sweep();
  // The thread of the cache has ended (may read /proc); false for a cache waiting for a thread.
  static bool hasEnded(mzMemTrackCacheC* cache);
  // All of a cache's slots back to their pages, its count folded in (every cache stopped).
  void handBack(mzMemTrackCacheC* cache);
  // The requested size of a live block; false when the pointer is none.
  bool liveSize(const void* block, size_t& size);
  // Locks every cache; flushes them into the pages; with reclaim, releases ended threads' caches.
  void stopCaches(bool reclaimEnded);
  void resumeCaches();
  void lockAllCaches();
  void unlockAllCaches();
  void freeCaches();

  friend struct mzMemTrackReportsC;
  void discardReportTables();

  mzCriticalSectionC lock_;
  // Read on every allocation and free, written rarely.
  int32_t flags_;
  bool exiting_;
  // Some page has had a table of allocation stacks since the last exit step: reports look stacks up.
  bool hasLocations_;
  // Generation of the caches (0: none yet); thread slots of another generation are stale.
  uint64_t serial_;
  alignas(64) bool configRead_;
  char* reportPath_;
  // The last output could not write the report file; the first failure has been said.
  bool reportUnwritten_;
  bool reportFailureSaid_;
  // The exit step's report could not be written.
  bool exitReportUnwritten_;
  mzMemTrackPageC* classHeads_[classCount];
  mzMemTrackPageC* fullHead_;
  size_t live_;
  size_t pages_;
  size_t peakPages_;
  size_t largeBytes_;
  size_t peakLargeBytes_;
  // Empty pages left in class lists by batches given back since the last sweep.
  size_t surplusPages_;
  // Every thread cache, linked through their next fields; changed under the lock.
  mzMemTrackCacheC* caches_;
  // The cache whose thread a new thread asks about next.
  mzMemTrackCacheC* nextToCheck_;
  // Nesting of mzMemTrackStoppedC on the thread that holds the lock.
  uint32_t stopDepth_;
  // Live pages by bucket of their slot area, and live large blocks by header address.
  mzMemTrackPageMapC pageIndex_;
  mzMemTrackAddressTableC largeBlocks_;
  // The current and the snapshot table of the reports; created on first use.
  mzMemTrackKindTableC* current_;
  mzMemTrackKindTableC* snapshot_;
};

// Holds a tracker still for a report: its lock taken, every thread cache locked and handed back
// to the pages, and the caches of ended threads released for the next new thread. Nests.
class mzMemTrackStoppedC {
 public:
  explicit mzMemTrackStoppedC(mzMemTrackC& tracker, bool reclaimEnded = true);
  ~mzMemTrackStoppedC();
  mzMemTrackStoppedC(const mzMemTrackStoppedC&) = delete;
  mzMemTrackStoppedC& operator=(const mzMemTrackStoppedC&) = delete;

 private:
  mzMemTrackC& tracker_;
};

// The module-wide tracker's operations as plain functions.
void mzMemTrackSetFlags(int32_t flags);
void mzMemTrackReadConfig();
size_t mzMemTrackPeakOsBytes();
size_t mzMemTrackPeakPageBytes();
size_t mzMemTrackPeakBytes();
