/*
 * Checks that a smart pointer adds one reference for each holder and gives it back once, through
 * copy, move and assignment. A counting object that does not delete itself stands in for a real
 * one, so its counters can still be read after the last release.
 */
#include "QuilCore/loader/mzComObjPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Counts its references and releases, never deleting itself.
class countedC {
 public:
  unsigned addRef() { return static_cast<unsigned>(++count); }
  unsigned release() {
    ++releases;
    return static_cast<unsigned>(--count);
  }
  std::atomic<int> count{1};  // the creator's reference
  std::atomic<int> releases{0};
};

TEST(mzComObjPtr, HoldsOneReferenceAndReleasesItOnce) {
  countedC object;
  {
    const mzComObjPtrT<countedC> empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_FALSE(mzComObjPtrT<countedC>(nullptr));
  }
  {
    mzComObjPtrT<countedC> held(&object);
    // One for the creator and one for held.
    EXPECT_EQ(object.count, 2);
    EXPECT_EQ(held.operator->(), &object);
    {
      const mzComObjPtrT<countedC> copy(held);
      EXPECT_EQ(object.count, 3);
    }
    EXPECT_EQ(object.count, 2);
    EXPECT_EQ(object.releases, 1);
    // A move hands the reference over: the moved-from pointer releases nothing.
    mzComObjPtrT<countedC> moved(std::move(held));
    EXPECT_FALSE(held.isValid());
    EXPECT_EQ(object.count, 2);
    // Assigning empties the old holder's object once.
    moved = mzComObjPtrT<countedC>();
    // Only the creator's reference is left. The two releases are those of copy and of this
    // assignment; the emptied held and moved add none when the block ends.
    EXPECT_EQ(object.count, 1);
    EXPECT_EQ(object.releases, 2);
  }
  EXPECT_EQ(object.count, 1);
  EXPECT_EQ(object.releases, 2);
}

TEST(mzComObjPtr, CopiesOnManyThreadsReleaseAsOftenAsTheyAdded) {
  countedC object;
  const mzComObjPtrT<countedC> shared(&object);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&shared] {
      for (int n = 0; n < 2000; ++n) {
        mzComObjPtrT<countedC> copy(shared);
        mzComObjPtrT<countedC> other;
        // Each round adds two references, one for copy and one for other, and releases both at its
        // end: 8 * 2000 * 2 = 32000 releases.
        other = copy;
      }
    });
  for (std::thread& thread : threads) thread.join();
  // The creator's reference and that of shared, which is still in scope.
  EXPECT_EQ(object.count, 2);
  EXPECT_EQ(object.releases, 8 * 2000 * 2);
}

}  // namespace
