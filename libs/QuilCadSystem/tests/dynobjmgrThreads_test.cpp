// The tracked memory manager under threads: blocks moved and freed on other threads than the
// ones that allocated them while reports run, two threads freeing one block at once, caches of ended
// threads, and a module that unloads after its threads allocated.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QuilCadSystem/dynobjmgr.h"
#include "QuilCadSystem/mzThread.h"
#include "memtrackFixture.h"

namespace {

struct Handed {
  unsigned char* block;
  size_t size;
  unsigned char pattern;
};

// Blocks passed from the threads that allocate them to the threads that free them.
class HandOverC {
 public:
  void put(const Handed& item) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      items_.push_back(item);
    }
    ready_.notify_one();
  }
  // False once closed and empty.
  bool take(Handed& item) {
    std::unique_lock<std::mutex> guard(mutex_);
    ready_.wait(guard, [this] { return closed_ || !items_.empty(); });
    if (items_.empty()) return false;
    item = items_.front();
    items_.pop_front();
    return true;
  }
  void close() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Handed> items_;
  bool closed_ = false;
};

// Runs work on a thread of its own and returns once the thread has ended and is seen as ended.
void runToEnd(const std::function<void()>& work) {
  mzThreadIdC identity;
  std::thread([&] {
    identity.setCurrent();
    work();
  }).join();
  for (int i = 0; i < 5000 && identity.isRunning(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

TEST_F(TrackerTest, BlocksMovedAndFreedOnOtherThreadsWhileReportsRunStayWholeAndAreCountedOnce) {
  constexpr int producers = 4;
  constexpr int consumers = 4;
  constexpr int perProducer = 6000;
  HandOverC handOver;
  std::atomic<bool> done{false};
  std::atomic<int> damaged{0};
  std::vector<std::string> findings;
  int reports = 0;
  // Reports that read headers and guards only: the payloads belong to the working threads.
  std::thread reporter([&] {
    do {
      std::string check;
      tracker_->checkReport(check);
      if (check.find("nvalid") != std::string::npos) findings.push_back(check);
      tracker_->takeSnapshot();
      std::string text;
      tracker_->compareSnapshot(text);
      tracker_->summaryReport(text);
      if (text.find("Mgr Bytes : ") == std::string::npos) findings.push_back(text);
      (void)tracker_->liveCount();
      ++reports;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    } while (!done.load());
  });
  std::vector<std::thread> threads;
  for (int c = 0; c < consumers; ++c) {
    threads.emplace_back([&] {
      Handed item{};
      for (size_t taken = 0; handOver.take(item); ++taken) {
        // Every eighth block moves first, to a size of another class.
        size_t kept = item.size;
        if (taken % 8 == 0) {
          kept = item.size / 2;
          item.block = static_cast<unsigned char*>(tracker_->reallocate(item.block, kept));
          if (!item.block) {
            ++damaged;
            continue;
          }
        }
        for (size_t i = 0; i < kept; ++i)
          if (item.block[i] != item.pattern) {
            ++damaged;
            break;
          }
        tracker_->release(item.block);
      }
    });
  }
  std::vector<std::thread> makers;
  for (int p = 0; p < producers; ++p) {
    makers.emplace_back([&, p] {
      uint64_t random = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(p + 1);
      std::vector<void*> own;
      for (int i = 0; i < perProducer; ++i) {
        random ^= random << 13;
        random ^= random >> 7;
        random ^= random << 17;
        // Mostly page blocks of every class, one in 16 a large block.
        const size_t size = random % 16 == 0 ? 2049 + random % 3000 : (random >> 8) % 2049;
        auto* block = static_cast<unsigned char*>(tracker_->allocate(size));
        if (!block) {
          ++damaged;
          continue;
        }
        const auto pattern = static_cast<unsigned char>(random >> 40);
        std::memset(block, pattern, size);
        // Some blocks are freed by the thread that made them, the others by a consumer.
        if (i % 4 == 0) {
          own.push_back(block);
          if (own.size() > 64) {
            tracker_->release(own.front());
            own.erase(own.begin());
          }
        } else {
          handOver.put({block, size, pattern});
        }
      }
      for (void* block : own) tracker_->release(block);
    });
  }
  for (auto& maker : makers) maker.join();
  handOver.close();
  for (auto& thread : threads) thread.join();
  done = true;
  reporter.join();

  EXPECT_EQ(damaged.load(), 0);
  EXPECT_GT(reports, 0);
  EXPECT_TRUE(findings.empty()) << findings.front();
  EXPECT_EQ(tracker_->liveCount(), 0u);
  EXPECT_EQ(tracker_->largeBytes(), 0u);
  std::string text;
  tracker_->summaryReport(text);
  EXPECT_NE(text.find("\nMgr Bytes : 0\nOS  Bytes : 0\n"), std::string::npos) << text;
  text.clear();
  tracker_->checkReport(text);
  EXPECT_EQ(countOf(text, "\n"), 1u) << text;
  // With every cache handed back each class keeps one empty page at most.
  EXPECT_EQ(pagesInList(mzMemTrackC::fullList), 0u);
  for (size_t list = 0; list < mzMemTrackC::classCount; ++list) {
    SCOPED_TRACE(list);
    EXPECT_LE(pagesInList(list), 1u);
    if (mzMemTrackPageC* page = tracker_->listHead(list)) {
      EXPECT_EQ(page->used, 0u);
    }
  }
}

TEST_F(TrackerTest, ABlockFreedByTwoThreadsAtOnceIsFreedOnceAndReportedOnce) {
  constexpr int blocks = 48;
  std::vector<void*> made;
  for (int i = 0; i < blocks; ++i)
    made.push_back(tracker_->allocate(static_cast<size_t>(24 + (i % 3) * 700)));
  std::atomic<int> waiting{2};
  auto freeAll = [&] {
    --waiting;
    while (waiting.load() > 0) {
    }
    for (void* block : made) tracker_->release(block);
  };
  std::thread first(freeAll);
  std::thread second(freeAll);
  first.join();
  second.join();
  EXPECT_EQ(tracker_->liveCount(), 0u);
  EXPECT_EQ(countOf(readFile(reportFile_), "free called on free object\n"), static_cast<size_t>(blocks));
  // The slots came back once each: as many distinct blocks as before can be had again.
  std::vector<void*> again;
  for (int i = 0; i < blocks; ++i)
    again.push_back(tracker_->allocate(static_cast<size_t>(24 + (i % 3) * 700)));
  std::sort(again.begin(), again.end());
  EXPECT_EQ(std::adjacent_find(again.begin(), again.end()), again.end());
  for (void* block : again) tracker_->release(block);
}

TEST_F(TrackerTest, AnEndedThreadsCacheIsTakenOverWithItsSlotsAndCount) {
  std::vector<void*> blocks;
  runToEnd([&] {
    for (int i = 0; i < 10; ++i) blocks.push_back(tracker_->allocate(40));
    for (int i = 0; i < 5; ++i) {
      tracker_->release(blocks.back());
      blocks.pop_back();
    }
  });
  EXPECT_EQ(tracker_->cacheCount(), 1u);
  // The next thread frees the rest into the cache it took over.
  runToEnd([&] {
    for (void* block : blocks) tracker_->release(block);
  });
  EXPECT_EQ(tracker_->cacheCount(), 1u);
  EXPECT_EQ(tracker_->liveCount(), 0u);
  // Short-lived threads one after another do not pile up caches.
  for (int i = 0; i < 20; ++i)
    runToEnd([&] { tracker_->release(tracker_->allocate(static_cast<size_t>(i * 90))); });
  EXPECT_EQ(tracker_->cacheCount(), 1u);
  EXPECT_EQ(tracker_->liveCount(), 0u);
  EXPECT_EQ(tracker_->listHead(mzMemTrackC::classOf(40))->used, 0u);
}

TEST(mzMemTrackModule, AModuleWhoseThreadsAllocatedUnloads) {
  const std::string path = std::string(QUIL_TEST_BIN_DIR) + "/memtrack/memtrack_module.so";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using Threads = long long (*)(int, int);
    auto run = reinterpret_cast<Threads>(dlsym(module, "memtrackModuleThreads"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run(6, 3000), 0);
    dlclose(module);
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stayed loaded";
  }
}
