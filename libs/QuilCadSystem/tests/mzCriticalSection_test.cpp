/*
 * Checks the atomic helpers, the critical section that sets itself up on its first lock, and the
 * scoped guard over it. Zero-filled storage stands in for a lock whose constructor never ran,
 * first on one thread, then with eight threads racing for the first lock. Whether a lock is free
 * is asked from a second thread, because the owning thread could take a recursive lock again.
 */
#include "QuilCadSystem/mzCriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <thread>
#include <type_traits>
#include <vector>

#include "QuilCadSystem/mzAtomic.h"

TEST(mzAtomic, AddAndExchangeAnswerAsDocumented) {
  int32_t slot = 5;
  EXPECT_EQ(mzAtomicAdd(&slot, -1), 4);
  EXPECT_EQ(slot, 4);
  // Both adds answer the new value: 5 - 1 gives 4, then 4 + 1 gives 5.
  EXPECT_EQ(mzAtomicAddRef(&slot, 1), 5);
  EXPECT_TRUE(mzAtomicCompareExchange(&slot, 5, 9));
  EXPECT_FALSE(mzAtomicCompareExchange(&slot, 5, 1));
  EXPECT_EQ(slot, 9);

  int a = 0, b = 0, c = 0;
  int* pointer = &a;
  // The arguments are target, expected, replacement: the pointer holds &a, so expecting &b changes
  // nothing.
  EXPECT_FALSE(mzThreadSafeExchangePtr(&pointer, &b, &c));
  EXPECT_EQ(pointer, &a);
  EXPECT_TRUE(mzThreadSafeExchangePtr(&pointer, &a, &c));
  EXPECT_EQ(pointer, &c);
}

TEST(mzCriticalSectionC, ZeroFilledLockIsRecursiveAndReinitialisesAfterDestruction) {
  alignas(mzCriticalSectionC) unsigned char storage[sizeof(mzCriticalSectionC)];
  std::memset(storage, 0, sizeof(storage));
  auto* lock = reinterpret_cast<mzCriticalSectionC*>(storage);
  EXPECT_FALSE(lock->isInitialized());
  lock->unlock();  // never initialised: nothing happens
  lock->lock();
  lock->lock();
  EXPECT_TRUE(lock->isInitialized());
  lock->unlock();
  lock->unlock();
  // Free again: another thread can take it.
  std::thread([&] {
    lock->lock();
    lock->unlock();
  }).join();
  // Called by hand because the object lives in raw storage; it must return to the uninitialised
  // state so that the next lock sets it up again.
  lock->~mzCriticalSectionC();
  EXPECT_FALSE(lock->isInitialized());
  lock->lock();
  EXPECT_TRUE(lock->isInitialized());
  lock->unlock();
  lock->~mzCriticalSectionC();
}

TEST(mzCriticalSectionC, ThreadsFirstLockingANeverUsedLockAtOnceShareOneLock) {
  for (int round = 0; round < 20; ++round) {
    alignas(mzCriticalSectionC) unsigned char storage[sizeof(mzCriticalSectionC)] = {};
    auto* lock = reinterpret_cast<mzCriticalSectionC*>(storage);
    std::atomic<bool> go{false};
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&] {
        while (!go.load()) {
        }
        for (int i = 0; i < 1000; ++i) {
          mzCriticalSectionLockC guard(lock);
          // Deliberately not atomic: if two threads held different locks, increments could be lost
          // and the sum fall short of 8 * 1000.
          ++counter;
        }
      });
    }
    go = true;
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, 8000);
    lock->~mzCriticalSectionC();
  }
}

TEST(mzCriticalSectionLockC, UnlockEarlyDoesNotUnlockTwiceAndRelockLocksAgain) {
  static mzCriticalSectionC lock;
  {
    mzCriticalSectionLockC guard(lock);
    guard.unlock();
    guard.unlock();  // count is already 0
    bool taken = false;
    std::thread([&] {
      lock.lock();
      taken = true;
      lock.unlock();
    }).join();
    EXPECT_TRUE(taken);
    guard.relock();
    guard.relock();  // already held: nothing
    // Another thread's try-lock of the platform lock (the object's first member) tells whether
    // the guard holds it, without waiting for anything.
    static_assert(std::is_standard_layout_v<mzCriticalSectionC>);
    auto heldElsewhere = [&] {
      bool held = false;
      std::thread([&] {
        CRITICAL_SECTION* section = reinterpret_cast<CRITICAL_SECTION*>(&lock);
        held = !TryEnterCriticalSection(section);
        if (!held) LeaveCriticalSection(section);
      }).join();
      return held;
    };
    EXPECT_TRUE(heldElsewhere());
    // One unlock is enough after two relocks, which shows that the second added no recursion
    // level.
    guard.unlock();
    EXPECT_FALSE(heldElsewhere());
  }
}
