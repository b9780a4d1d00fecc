/*
 * Exercises a tracking allocator from the outside with chosen request sizes, then reads its pages,
 * lists, counters and report file to see where the blocks went. The TEST_F cases share the
 * fixture's tracker_ and reportFile_, and their expected numbers rest on 10000-byte pages cut into
 * slots of one block size plus 16 bytes. The settings and output cases build trackers of their
 * own, because the environment must be prepared before a tracker's first allocation. The last case
 * starts child programs, since the choice it tests is made once at load.
 */
#include "QuilCadSystem/dynobjmgr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QuilCadSystem/memman.h"
#include "memtrackChild.h"
#include "memtrackFixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the address sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__.
// This macro covers the first way, so the code that uses it has to test the other one as well.
#define QUIL_TEST_HAS_ASAN 1
#endif
#endif
#ifndef QUIL_TEST_HAS_ASAN
#define QUIL_TEST_HAS_ASAN 0
#endif

// Walks requests around the class borders. The slot count is 10000 / (block size + 16) rounded
// down: 10000 / 32 gives 312 for 16-byte blocks, 10000 / 1040 gives 9 for 1024-byte blocks. A
// request of 2048 is the largest that still gets a page slot; 2049 goes to the large blocks, where
// the two zero figures in the table are not looked at.
TEST_F(TrackerTest, SizeClassesPageFiguresAndAlignment) {
  struct Case {
    size_t request;
    bool paged;
    uintptr_t blockSize;
    uintptr_t slotCount;
  };
  const Case cases[] = {
      {0, true, 0, 625},   {1, true, 16, 312},    {16, true, 16, 312},   {17, true, 32, 208},
      {64, true, 64, 125}, {1024, true, 1024, 9}, {2047, true, 2048, 4}, {2048, true, 2048, 4},
      {2049, false, 0, 0}, {100000, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    void* block = tracker_->allocate(c.request);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
    mzMemTrackBlockHeaderC* header = mzMemTrackBlockHeaderC::of(block);
    EXPECT_EQ(header->size, c.request);
    if (c.paged) {
      mzMemTrackPageC* page = pageOf(block);
      EXPECT_EQ(page->magic, mzMemTrackPageC::magicValue);
      EXPECT_EQ(page->blockSize, c.blockSize);
      EXPECT_EQ(page->slotSize, c.blockSize + 16);
      EXPECT_EQ(page->slotCount, c.slotCount);
      EXPECT_EQ(tracker_->largeBytes(), 0u);
      // A request smaller than its block leaves slack, and the first slack byte holds the guard
      // 0xDF: a request of 1 in a 16-byte block has it at index 1. A request that fills the block
      // has no such byte, and reading there would leave the payload.
      if (c.request < c.blockSize) {
        EXPECT_EQ(static_cast<unsigned char*>(block)[c.request], 0xDF);
      }
    } else {
      EXPECT_EQ(header->owner, mzMemTrackBlockHeaderC::largeOwner);
      EXPECT_EQ(tracker_->largeBytes(), c.request);
      // The peak outlives the release of a block, so this depends on the order of the table: 2049
      // comes first and sets the peak to 2049, then 100000 raises it.
      EXPECT_EQ(tracker_->peakOsBytes(), c.request > 2049 ? c.request : size_t{2049});
      std::memset(block, 0xAB, c.request);  // the whole request is usable
    }
    tracker_->release(block);
    EXPECT_EQ(tracker_->largeBytes(), 0u);
  }
  // Large blocks are in no list: only the page classes' kept pages remain.
  EXPECT_EQ(pagesInList(mzMemTrackC::fullList), 0u);
  // The paged requests fall into six block sizes (0, 16, 32, 64, 1024 and 2048). The peak equals
  // what is held now because the last empty page of a class is kept, so no page went back during
  // the loop.
  EXPECT_EQ(tracker_->peakPageBytes(), tracker_->pageCount() * 10000);
}

// A block of zero bytes still takes a 16-byte slot, which is what makes its address unique. The
// set would shrink below 700 if an address came twice. 625 blocks fill the first page, which moves
// to the full list, and the other 75 leave the second page partly used.
TEST_F(TrackerTest, ZeroBytesGiveDistinctValidPointers) {
  std::set<void*> blocks;
  for (int i = 0; i < 700; ++i) blocks.insert(tracker_->allocate(0));  // spans two pages of 625
  EXPECT_EQ(blocks.size(), 700u);
  EXPECT_EQ(blocks.count(nullptr), 0u);
  EXPECT_EQ(tracker_->liveCount(), 700u);
  EXPECT_EQ(pagesInList(mzMemTrackC::fullList), 1u);
  for (void* block : blocks) tracker_->release(block);
}

// Requests of 40 and 48 share the 48-byte class, whose pages have 10000 / 64 = 156 slots, so the
// first two blocks sit in slots 155 and 154. Requests of 24 and 20 share the 32-byte class, which
// is why the slot freed by one can serve the other.
TEST_F(TrackerTest, SlotsAreHandedOutFromTheEndOfAPageAndAFreedSlotComesBackFirst) {
  void* first = tracker_->allocate(40);
  mzMemTrackPageC* page = pageOf(first);
  EXPECT_EQ(mzMemTrackBlockHeaderC::of(first), page->slot(page->slotCount - 1));
  void* second = tracker_->allocate(48);
  EXPECT_EQ(mzMemTrackBlockHeaderC::of(second), page->slot(page->slotCount - 2));

  void* block = tracker_->allocate(24);
  tracker_->release(block);
  void* again = tracker_->allocate(20);
  EXPECT_EQ(again, block);
  tracker_->release(again);
  tracker_->release(second);
  tracker_->release(first);
}

// A request of 8 lands in class 1 with 16-byte blocks, 312 to a page. The list heads are compared
// directly, so the test depends on the order in which pages are linked as well as on their number.
TEST_F(TrackerTest, AFullPageMovesToTheFullListAndBackOnItsFirstFree) {
  std::vector<void*> blocks;
  for (int i = 0; i < 312; ++i) blocks.push_back(tracker_->allocate(8));
  mzMemTrackPageC* first = pageOf(blocks[0]);
  EXPECT_EQ(first->used, 312u);
  EXPECT_EQ(tracker_->listHead(mzMemTrackC::fullList), first);
  EXPECT_EQ(tracker_->listHead(1), nullptr);

  blocks.push_back(tracker_->allocate(8));  // the 313th opens a second page
  mzMemTrackPageC* second = pageOf(blocks.back());
  EXPECT_NE(second, first);
  EXPECT_EQ(tracker_->listHead(1), second);
  EXPECT_EQ(tracker_->pageCount(), 2u);

  // The first free on a full page takes it off the full list and puts it at the head of its class
  // list, ahead of the page opened later. The freed slot becomes the head of the page's own free
  // list.
  tracker_->release(blocks[100]);
  EXPECT_EQ(tracker_->listHead(mzMemTrackC::fullList), nullptr);
  EXPECT_EQ(tracker_->listHead(1), first);
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(second->previous, first);
  EXPECT_EQ(first->firstFree, mzMemTrackBlockHeaderC::of(blocks[100]));
  // The pointer must leave the vector, or the clean-up loop below would free the block a second
  // time.
  blocks.erase(blocks.begin() + 100);

  // Emptying the second page gives it back; the last empty page of the class stays.
  tracker_->release(blocks.back());
  blocks.pop_back();
  EXPECT_EQ(tracker_->pageCount(), 1u);
  for (void* block : blocks) tracker_->release(block);
  EXPECT_EQ(tracker_->pageCount(), 1u);
  EXPECT_EQ(tracker_->listHead(1), first);
  EXPECT_EQ(first->used, 0u);
  // Repeated allocation and release of one block keeps using the kept page.
  for (int i = 0; i < 3; ++i) tracker_->release(tracker_->allocate(8));
  EXPECT_EQ(tracker_->pageCount(), 1u);
}

TEST_F(TrackerTest, FreeingTwiceIsReportedOnceAndChangesNothing) {
  void* keep = tracker_->allocate(24);  // keeps the page of the class alive
  void* block = tracker_->allocate(24);
  tracker_->release(block);
  // Taken after the first release, so it is 1, for the block in keep. The second release must not
  // lower it again.
  const size_t live = tracker_->liveCount();
  tracker_->release(block);
  EXPECT_EQ(tracker_->liveCount(), live);
  std::string report = readFile(reportFile_);
  EXPECT_EQ(countOf(report, "free called on free object\nstack track :\n"), 1u) << report;
  EXPECT_EQ(tracker_->allocate(24), block);  // the free list is intact
  tracker_->release(block);

  // Blocks whose memory is already back with the standard allocator: a large block and a slot of
  // a page that was given back. Their headers are not read (the sanitizer build would object).
  void* large = tracker_->allocate(5000);
  tracker_->release(large);
  tracker_->release(large);
  std::vector<void*> blocks;
  // Blocks of 48 bytes take 64-byte slots, 156 to a page, so this fills exactly two pages and the
  // last block lies on the second one.
  for (int i = 0; i < 2 * 156; ++i) blocks.push_back(tracker_->allocate(48));
  void* onSecondPage = blocks.back();
  tracker_->release(blocks[0]);  // the first page goes back to the class list, ahead of the second
  const size_t pages = tracker_->pageCount();
  // Empties the second page. The class still has the first page in its list, so the emptied one is
  // given back instead of kept, and onSecondPage then points into memory the tracker no longer
  // holds.
  for (size_t i = 156; i < blocks.size(); ++i) tracker_->release(blocks[i]);
  EXPECT_EQ(tracker_->pageCount(), pages - 1);
  tracker_->release(onSecondPage);
  // Drops the freed pointers: the 156 of the second page, then blocks[0], released earlier. That
  // leaves 155 blocks, which together with keep make the 156 live blocks expected below.
  blocks.resize(156);
  blocks.erase(blocks.begin());
  // A pointer inside a live page that is no block's payload.
  tracker_->release(static_cast<char*>(blocks[5]) + 8);
  report = readFile(reportFile_);
  // One report for each wrong release: the small block, the large block, the slot on the returned
  // page and the pointer 8 bytes into a payload.
  EXPECT_EQ(countOf(report, "free called on free object\n"), 4u) << report;
  EXPECT_EQ(tracker_->liveCount(), 156u);
  for (void* b : blocks) tracker_->release(b);
  tracker_->release(keep);
}

// Follows one block through null, shrinking, equal size and growth out of the pages. The contents
// are compared over the first 40 bytes after the shrink, because nothing beyond them was carried
// over. The live count stays at 1, which shows that each move also freed the old block.
TEST_F(TrackerTest, ReallocateAlwaysMovesAndCopiesTheSmallerSize) {
  auto* fresh = static_cast<unsigned char*>(tracker_->reallocate(nullptr, 100));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(mzMemTrackBlockHeaderC::of(fresh)->size, 100u);
  for (int i = 0; i < 100; ++i) fresh[i] = static_cast<unsigned char>(i);

  auto* smaller = static_cast<unsigned char*>(tracker_->reallocate(fresh, 40));
  ASSERT_NE(smaller, nullptr);
  EXPECT_NE(smaller, fresh);
  EXPECT_EQ(mzMemTrackBlockHeaderC::of(smaller)->size, 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(smaller[i], i);

  auto* same = static_cast<unsigned char*>(tracker_->reallocate(smaller, 40));
  EXPECT_NE(same, smaller);
  auto* large = static_cast<unsigned char*>(tracker_->reallocate(same, 3000));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(large[i], i);
  EXPECT_EQ(tracker_->liveCount(), 1u);

  // A request that cannot be served keeps the old block as it was.
  EXPECT_EQ(tracker_->reallocate(large, SIZE_MAX), nullptr);
  EXPECT_EQ(tracker_->liveCount(), 1u);
  EXPECT_EQ(large[39], 39);
  tracker_->release(large);
  // A freed block is not read again.
  EXPECT_EQ(tracker_->reallocate(large, 10), nullptr);
  EXPECT_EQ(tracker_->liveCount(), 0u);
}

TEST_F(TrackerTest, RequestsThatCannotBeServedGiveNullAndLeaveTheCounters) {
  // Sizes near the top test the sum with the 16-byte header: SIZE_MAX - 5 plus 16 wraps to 10 and
  // would look like a small request, while SIZE_MAX - 16 plus 16 is exactly SIZE_MAX.
  std::vector<size_t> sizes = {SIZE_MAX, SIZE_MAX - 5, SIZE_MAX - 16, SIZE_MAX / 2};
#if !defined(__SANITIZE_ADDRESS__) && !QUIL_TEST_HAS_ASAN
  sizes.push_back(size_t{1} << 50);  // more than the standard allocator has (the sanitizer aborts)
#endif
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    EXPECT_EQ(tracker_->allocate(size), nullptr);
    EXPECT_EQ(tracker_->liveCount(), 0u);
    EXPECT_EQ(tracker_->largeBytes(), 0u);
    // The peak must stay at zero too, so a refused request may not be counted first and taken back
    // afterwards.
    EXPECT_EQ(tracker_->peakOsBytes(), 0u);
    EXPECT_EQ(tracker_->pageCount(), 0u);
  }
}

TEST_F(TrackerTest, ThreadsAllocateAndFreeConcurrently) {
  tracker_->setFlags(mzMemTrackLocation);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([this, t] {
      std::vector<void*> mine;
      for (int i = 0; i < 4000; ++i) {
        // Sizes run from 0 to 2599 and so mix page blocks with large ones. Zero does occur, for
        // instance at t = 0 and i = 0, and such a block has no last byte to write.
        const size_t size = static_cast<size_t>((i * 37 + t * 11) % 2600);
        auto* block = static_cast<unsigned char*>(tracker_->allocate(size));
        if (size) block[size - 1] = static_cast<unsigned char>(t);
        mine.push_back(block);
        if (i % 3 == 0) {
          // Freeing from the middle of the list hits older blocks, often on pages that have filled
          // up since, instead of the slot handed out last. The erase uses the same index, so the
          // released pointer is not freed again at the end.
          tracker_->release(mine[mine.size() / 2]);
          mine.erase(mine.begin() + static_cast<long>(mine.size() / 2));
        }
      }
      for (void* block : mine) tracker_->release(block);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(tracker_->liveCount(), 0u);
  EXPECT_EQ(tracker_->largeBytes(), 0u);
}

TEST(mzMemTrackSettings, TheVariablesAddBitsOnTheFirstAllocationAndKeepSetBits) {
  // An empty value and a "0" both switch their bit on: it is the presence of the variable that
  // counts, not its content.
  setenv("MZMEMTRACK_LEAK", "", 1);
  setenv("MZMEMTRACK_LOCATION", "0", 1);
  unsetenv("MZMEMTRACK_TYPEINFO");
  unsetenv("MZMEMTRACK_OUTPUT");
  setenv("temp", "/some/folder", 1);
  auto tracker = std::make_unique<mzMemTrackC>();
  tracker->setFlags(mzMemTrackTypeInfo);
  // The first allocation reads the environment and adds its bits to the type-information bit set
  // before. Without MZMEMTRACK_OUTPUT the report path is built from the folder in temp.
  tracker->release(tracker->allocate(10));
  EXPECT_EQ(tracker->flags(), mzMemTrackTypeInfo | mzMemTrackLeak | mzMemTrackLocation);
  EXPECT_STREQ(tracker->reportPath(), "/some/folder/mzmemtrackout.txt");
  tracker->setFlags(0);
  tracker->shutdown();
  // The environment belongs to the whole test process, so variables left set would reach trackers
  // that later tests create.
  unsetenv("MZMEMTRACK_LEAK");
  unsetenv("MZMEMTRACK_LOCATION");
  unsetenv("temp");

  // The whole output path is kept, however long.
  const std::string longPath = "/tmp/" + std::string(300, 'x') + "/report.txt";
  setenv("MZMEMTRACK_OUTPUT", longPath.c_str(), 1);
  tracker = std::make_unique<mzMemTrackC>();
  // A large block as the first allocation shows that the settings are read on that path as well,
  // not just for page blocks.
  tracker->release(tracker->allocate(3000));
  EXPECT_EQ(tracker->reportPath(), longPath);
  tracker->shutdown();
  unsetenv("MZMEMTRACK_OUTPUT");
}

TEST(mzMemTrackOutput, TheReportFileIsPrivateAndNoLinkIsFollowed) {
  const std::string dir = std::string(QUIL_TEST_BIN_DIR) + "/memtrack_output";
  const std::string file = dir + "/report.txt";
  const std::string target = dir + "/target.txt";
  std::string command = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
  // Starts from an empty folder: output appends, so a report left by an earlier run would break
  // the comparison with "firstsecond".
  ASSERT_EQ(std::system(command.c_str()), 0);
  setenv("MZMEMTRACK_OUTPUT", file.c_str(), 1);
  auto tracker = std::make_unique<mzMemTrackC>();
  // The output path is taken from the environment at the first allocation, so this has to come
  // before the calls to output.
  void* block = tracker->allocate(8);
  EXPECT_EQ(tracker->output("first"), 1);
  EXPECT_EQ(tracker->output("second"), 1);
  EXPECT_EQ(readFile(file), "firstsecond");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A link planted at the report path is not followed.
  std::remove(file.c_str());
  // The link's target does not exist. Opening through the link with creation would make that file,
  // so its absence afterwards shows that output refused the link and returned 0.
  ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
  EXPECT_EQ(tracker->output("third"), 0);
  EXPECT_NE(access(target.c_str(), F_OK), 0);
  tracker->release(block);
  tracker->shutdown();
  unsetenv("MZMEMTRACK_OUTPUT");
}

TEST(QuilMemAlloc, EntryPointsRoundTripThroughTheModuleAllocator) {
  auto* block = static_cast<char*>(QuilMemAlloc(30));
  ASSERT_NE(block, nullptr);
  // The text takes 29 bytes with its terminator and fits the 30 requested. The reallocation to
  // 4000 then has to carry it from a page slot to a large block.
  std::strcpy(block, "twenty-nine characters + NUL");
  block = static_cast<char*>(QuilMemRealloc(block, 4000));
  EXPECT_STREQ(block, "twenty-nine characters + NUL");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
  QuilMemFree(block);
  QuilMemFree(nullptr);
  // Null with size 0 acts as an allocation of zero bytes, so the result is a real block that must
  // be freed.
  void* fresh = QuilMemRealloc(nullptr, 0);
  EXPECT_NE(fresh, nullptr);
  QuilMemFree(fresh);
}

TEST(QuilMemAlloc, QtMallocChoosesTheAllocatorAtLoad) {
  struct Case {
    const char* value;
    const char* expected;
  };
  // A null value stands for an unset variable. "01" selects the tracked allocator like "1", while
  // "2", "abc" and the empty text do not, so the value counts as a number that must equal 1.
  const Case cases[] = {{nullptr, "tracked\n"}, {"1", "tracked\n"}, {"01", "tracked\n"}, {"0", "crt\n"},
                        {"2", "crt\n"},         {"abc", "crt\n"},   {"", "crt\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    // The choice is fixed once a process has loaded the library, so each value needs a fresh
    // child, which prints the name of the allocator it got.
    const memtrackChildResult result = runMemtrackChild("memtrack_switch", {{"QT_MALLOC", c.value}});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, c.expected);
  }
}
