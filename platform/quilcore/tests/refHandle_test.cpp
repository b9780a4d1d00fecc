/*
 * Checks the reference counting of refHandle on an object that counts its live instances. The
 * count lives in the object itself, through PRefCounted, and handles raise and lower it as they
 * are copied, moved, assigned and destroyed. Most tests watch two numbers: refCount for the
 * holders, and live for the moment of deletion.
 */
#include "quilcore/refHandle.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace {

// Counts its live instances, so a test sees when the last handle deletes it.
class countedC : public PRefCounted {
 public:
  // The counter is held by reference, so it must outlive the object; the tests declare live before
  // their handles.
  explicit countedC(int& live) : live_(live) { ++live_; }
  ~countedC() override { --live_; }

 private:
  int& live_;
};

using handleT = refHandle<countedC>;

TEST(refHandle, EmptyHandles) {
  const handleT empty;
  EXPECT_TRUE(empty.isNull());
  EXPECT_EQ(empty.get(), nullptr);
  const handleT fromNull(nullptr);
  EXPECT_TRUE(fromNull.isNull());
  EXPECT_EQ(empty, fromNull);
  handleT copy(empty);
  copy = fromNull;
  EXPECT_TRUE(copy.isNull());
}

TEST(refHandle, CopiesShareTheObjectUntilTheLastRelease) {
  int live = 0;
  {
    handleT first(new countedC(live));
    EXPECT_EQ(first->refCount(), 1);
    {
      handleT second(first);
      handleT third;
      third = second;
      EXPECT_EQ(first->refCount(), 3);
      EXPECT_EQ(first, third);
      // Dereferencing and get lead to the same object, not to a copy.
      EXPECT_EQ(&*first, third.get());
    }
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_EQ(live, 1);
  }
  EXPECT_EQ(live, 0);
}

TEST(refHandle, AssignmentsReleaseWhatTheHandleHeld) {
  int live = 0;
  handleT a(new countedC(live));
  handleT b(new countedC(live));
  EXPECT_NE(a, b);
  a = b;  // a's first object has no holder left
  EXPECT_EQ(live, 1);
  EXPECT_EQ(b->refCount(), 2);
  handleT& alsoA = a;
  a = alsoA;  // to itself
  EXPECT_EQ(live, 1);
  EXPECT_EQ(a->refCount(), 2);
  a = handleT();
  handleT& alsoB = b;
  // Here b is the only holder, so an assignment that released before it took over would delete the
  // object.
  b = std::move(alsoB);  // moved to itself
  EXPECT_EQ(live, 1);
  EXPECT_EQ(b->refCount(), 1);
  b = handleT(nullptr);
  EXPECT_EQ(live, 0);
  EXPECT_TRUE(b.isNull());
}

TEST(refHandle, MovesHandTheCountOver) {
  int live = 0;
  handleT a(new countedC(live));
  handleT b(std::move(a));
  EXPECT_TRUE(a.isNull());  // NOLINT(bugprone-use-after-move): a moved-from handle is empty
  EXPECT_EQ(b->refCount(), 1);
  handleT c(new countedC(live));
  c = std::move(b);
  EXPECT_EQ(live, 1);
  EXPECT_TRUE(b.isNull());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(c->refCount(), 1);
  std::vector<handleT> many(3, c);
  // Three copies in the vector and c itself make 4.
  EXPECT_EQ(c->refCount(), 4);
  many.clear();
  c = handleT();
  EXPECT_EQ(live, 0);
}

TEST(refHandle, ThreadsCopyAndReleaseOneObject) {
  int live = 0;
  handleT shared(new countedC(live));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([shared] {
      for (int i = 0; i < 10000; ++i) {
        handleT copy(shared);
        handleT other;
        other = copy;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(shared->refCount(), 1);
  shared = handleT();
  EXPECT_EQ(live, 0);
}

}  // namespace
