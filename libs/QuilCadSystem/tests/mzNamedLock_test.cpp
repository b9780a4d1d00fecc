/*
 * Checks that the holder of a named lock can take it again while a second thread waits for the
 * holder's scope to end.
 */
#include "QuilCadSystem/mzNamedLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "win32/synchapi.h"

TEST(mzNamedLock, EveryHolderOfANameWaitsForTheOneThatHoldsItAndItsHolderMayLockAgain) {
  const wchar_t* const name = L"mzNamedLock test";
  std::atomic<bool> entered{false};
  std::thread second;
  {
    const mzNamedLockC held(name);
    {
      const mzNamedLockC again(name);  // the holder does not wait for itself
    }
    second = std::thread([&] {
      const mzNamedLockC mine(name);
      entered = true;
    });
    EXPECT_EQ(QuilSysAwaitMutexWaiters(name, 1, 20000), TRUE);
    EXPECT_FALSE(entered) << "it waits while the first holds the lock";
  }
  // Joining inside the block would never return, since held is released only at its end.
  second.join();
  EXPECT_TRUE(entered);
  EXPECT_EQ(QuilSysAwaitMutexWaiters(name, 0, 0), TRUE);
}
