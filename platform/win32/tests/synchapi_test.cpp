// Mutexes: one named mutex for every handle of its name, owned recursively, released by its owner
// only, and waited for by threads that a test can count.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "win32/synchapi.h"

namespace {

constexpr DWORD bound = 20000;  // milliseconds; a state that is not reached by then is a failure

TEST(CreateMutexW, HandlesOfOneNameAreOneMutexThatItsOwnerHoldsUntilEveryWaitIsGivenBack) {
  const wchar_t* const name = L"synchapi test shared";
  const HANDLE first = CreateMutexW(nullptr, TRUE, name);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0) << "its owner waits again";
  const HANDLE second = CreateMutexW(nullptr, FALSE, name);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

  // Another thread: asking for the initial ownership of a mutex that exists gives none, and it may
  // not release what it does not own.
  std::thread([name] {
    const HANDLE third = CreateMutexW(nullptr, TRUE, name);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(third, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(third, 20), WAIT_TIMEOUT);
    EXPECT_EQ(ReleaseMutex(third), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_EQ(CloseHandle(third), TRUE);
  }).join();

  std::atomic<bool> owned{false};
  std::thread waiter([&] {
    ASSERT_EQ(WaitForSingleObject(second, INFINITE), WAIT_OBJECT_0);
    owned = true;
    EXPECT_EQ(ReleaseMutex(second), TRUE);
  });
  ASSERT_EQ(QuilSysAwaitMutexWaiters(name, 1, bound), TRUE);
  EXPECT_EQ(ReleaseMutex(first), TRUE);
  // One wait of the owner is still held: the thread still waits.
  EXPECT_EQ(QuilSysAwaitMutexWaiters(name, 1, 0), TRUE);
  EXPECT_FALSE(owned);
  EXPECT_EQ(ReleaseMutex(first), TRUE);
  waiter.join();
  EXPECT_TRUE(owned);
  EXPECT_EQ(ReleaseMutex(first), FALSE) << "every wait was given back";
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  EXPECT_EQ(QuilSysAwaitMutexWaiters(name, 0, 0), TRUE);

  EXPECT_EQ(CloseHandle(first), TRUE);
  EXPECT_EQ(CloseHandle(second), TRUE);
  // The last handle closed: the name is free for a new mutex.
  const HANDLE again = CreateMutexW(nullptr, FALSE, name);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(CloseHandle(again), TRUE);
}

TEST(CreateMutexW, MutexesWithoutANameAreEachTheirOwnAndOtherHandlesAreNoMutex) {
  const HANDLE one = CreateMutexW(nullptr, TRUE, nullptr);
  const HANDLE other = CreateMutexW(nullptr, FALSE, L"");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(one, other);
  std::thread([other] {
    EXPECT_EQ(WaitForSingleObject(other, 0), WAIT_OBJECT_0) << "not the owned one";
    EXPECT_EQ(ReleaseMutex(other), TRUE);
  }).join();

  HANDLE thread = nullptr;
  ASSERT_EQ(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, 0, FALSE,
                            DUPLICATE_SAME_ACCESS),
            TRUE);
  EXPECT_EQ(ReleaseMutex(thread), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(ReleaseMutex(nullptr), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(CloseHandle(thread), TRUE);
  EXPECT_EQ(ReleaseMutex(one), TRUE);
  EXPECT_EQ(CloseHandle(one), TRUE);
  EXPECT_EQ(CloseHandle(other), TRUE);
}

}  // namespace
