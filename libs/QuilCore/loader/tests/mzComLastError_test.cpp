// The per-thread last-error slots: one slot per thread, kept at one address for the thread's
// life, emptied at server done and freed once the thread has ended.
#include "QuilCore/loader/mzComLastError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzComString.h"

namespace {

// The string service of the installation tree's core library gives the texts.
const bool installationSet = [] { return setenv("TAVORIN", QUIL_INST_DIR, 0) == 0; }();

// An exception whose live instances are counted.
class countedExceptionC final : public mzComExceptionC {
 public:
  // Construction adds one and destruction takes one off, so live shows when the last reference to
  // such an exception has gone.
  countedExceptionC() : mzComExceptionC(mzComStringC("Test"), mzComStringC("counted"), nullptr) { ++live; }
  ~countedExceptionC() override { --live; }
  // Atomic because the tests create these exceptions on several threads and may destroy them on
  // another one than their own.
  static inline std::atomic<int> live{0};
};

mzComPtrT<mzIException> counted() { return mzComPtrT<mzIException>(new countedExceptionC); }

TEST(mzComLastError, AThreadsFirstSlotIsEmpty) {
  ASSERT_TRUE(installationSet);
  std::thread([] {
    // A failed ASSERT_NE returns from the lambda only, so the thread still ends and join comes
    // back.
    ASSERT_NE(mzComGetLastErrorSlot(), nullptr);
    EXPECT_FALSE(mzComGetLastErrorSlot()->isValid());
    EXPECT_FALSE(mzComGetLastError().isValid());
    // The preset text shows that a call which finds no error empties its target instead of leaving
    // it as it was.
    mzComStringC text("preset");
    EXPECT_FALSE(mzComGetLastErrorText(text));
    EXPECT_TRUE(text.isEmpty());
  }).join();
}

TEST(mzComLastError, EachThreadSeesOnlyItsOwnError) {
  mzComPtrT<mzIException>* mainSlot = mzComGetLastErrorSlot();
  *mainSlot = mzComMakeException(mzComStringC("Main"), mzComStringC("main's error"));
  mzComPtrT<mzIException>* workerSlot = nullptr;
  bool workerSawError = true;
  std::thread([&] {
    workerSlot = mzComGetLastErrorSlot();
    workerSawError = mzComGetLastError().isValid();
    *workerSlot = mzComMakeException(mzComStringC("Worker"), mzComStringC("worker's error"));
  }).join();
  // Only the addresses are compared. The worker has ended, so its slot may be freed and must not
  // be read through this pointer.
  EXPECT_NE(workerSlot, mainSlot);
  EXPECT_FALSE(workerSawError);
  mzComStringC text;
  EXPECT_TRUE(mzComGetLastErrorText(text));
  EXPECT_EQ(text.toStdString(), "\nMain\nmain's error");
  EXPECT_EQ(mzComGetLastErrorSlot(), mainSlot) << "a thread keeps its slot";
  // The main thread's slot outlives this test, so the error is taken out here and does not stay
  // for the next test on this thread.
  mainSlot->detach();
}

// Only the outer exception is put in the slot; the text reaches the second level through its inner
// link.
TEST(mzComLastError, TheTextHoldsTheWholeChain) {
  const mzComPtrT<mzIException> inner =
      mzComMakeException(mzComStringC("source 2"), mzComStringC("description 2"));
  *mzComGetLastErrorSlot() =
      mzComMakeException(mzComStringC("source 1"), mzComStringC("description 1"), inner.iface());
  mzComStringC text;
  EXPECT_TRUE(mzComGetLastErrorText(text));
  EXPECT_EQ(text.toStdString(), "\nsource 1\ndescription 1\nsource 2\ndescription 2");
  mzComGetLastErrorSlot()->detach();
}

TEST(mzComLastError, AnEndedThreadsSlotIsFreedByTheNextNewThread) {
  // Counts are compared with this starting value, not with zero, so instances left from elsewhere
  // do not matter.
  const int before = countedExceptionC::live.load();
  std::thread([] { *mzComGetLastErrorSlot() = counted(); }).join();
  EXPECT_EQ(countedExceptionC::live.load(), before + 1) << "the ended thread's error is still held";
  // The ended thread's error stays in its slot until another thread asks for its first slot. That
  // request frees it, and live falls from before + 1 to before.
  std::thread([] { (void)mzComGetLastErrorSlot(); }).join();
  EXPECT_EQ(countedExceptionC::live.load(), before);
}

// Server done empties every slot; a thread that holds its slot's address meanwhile keeps a valid
// slot and finds it empty.
TEST(mzComLastError, ServerDoneEmptiesSlotsThatThreadsStillHold) {
  const int before = countedExceptionC::live.load();
  // Hands control over: 1 means the worker has stored its error, 2 means server done has run. The
  // worker waits in between, so it does not touch its slot while serverDone empties it. The plain
  // bools are read only after join.
  std::atomic<int> step{0};
  bool emptyAfterDone = false;
  bool ownErrorAfterDone = false;
  std::thread worker([&] {
    mzComPtrT<mzIException>* slot = mzComGetLastErrorSlot();
    *slot = counted();
    step = 1;
    while (step.load() != 2) std::this_thread::yield();
    emptyAfterDone = !slot->isValid() && !mzComGetLastError().isValid();
    // The address is still the thread's slot: writing through it is what a client call does.
    *slot = mzComMakeException(mzComStringC("After"), mzComStringC("done"));
    ownErrorAfterDone = mzComGetLastError().isValid() && mzComGetLastErrorSlot() == slot;
    slot->detach();
  });
  while (step.load() != 1) std::this_thread::yield();
  *mzComGetLastErrorSlot() = counted();
  // One error is in the worker's slot and one in the main thread's.
  EXPECT_EQ(countedExceptionC::live.load(), before + 2);
  clearLastErrorC().serverDone();
  EXPECT_EQ(countedExceptionC::live.load(), before) << "server done released every error";
  EXPECT_FALSE(mzComGetLastError().isValid());
  step = 2;
  worker.join();
  EXPECT_TRUE(emptyAfterDone);
  EXPECT_TRUE(ownErrorAfterDone);
}

TEST(mzComLastError, ManyThreadsAtOnceGetSlotsOfTheirOwn) {
  constexpr int threads = 16;
  std::atomic<int> mismatches{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        // The thread's number is both source and description, so thread 3 must read back "\n3\n3".
        // A slot shared with another thread would sooner or later show a different number.
        const mzComStringC mine = mzComStringC::number(t);
        *mzComGetLastErrorSlot() = mzComMakeException(mine, mine);
        mzComStringC text;
        if (!mzComGetLastErrorText(text) ||
            text.toStdString() != "\n" + mine.toStdString() + "\n" + mine.toStdString())
          ++mismatches;
      }
      mzComGetLastErrorSlot()->detach();
    });
  }
  for (auto& p : pool) p.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
