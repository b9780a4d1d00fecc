// Internal: threads that wait, under one mutex, for a condition another thread makes true,
// counted while they wait, so that a test can await a number of waiters with a bound instead of
// sleeping and hoping they wait. Shared by the stand-ins' held states (a held start-up, a mutex).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "win32/winbase.h"

namespace win32 {

class countedWaitC {
 public:
  // Waits on changed, under held, until ready() holds, at most milliseconds (INFINITE: no bound),
  // counted as a waiter meanwhile. Whether ready() holds.
  template <class ReadyF>
  bool wait(std::unique_lock<std::mutex>& held, std::condition_variable& changed, ReadyF ready,
            DWORD milliseconds = INFINITE) {
    ++waiting_;
    countChanged_.notify_all();
    bool reached = true;
    if (milliseconds == INFINITE)
      changed.wait(held, ready);
    else
      reached = changed.wait_for(held, std::chrono::milliseconds(milliseconds), ready);
    --waiting_;
    countChanged_.notify_all();
    return reached;
  }
  // Waits, under held (the mutex the waiters wait under), at most milliseconds until exactly
  // count threads wait; whether they do.
  bool await(std::unique_lock<std::mutex>& held, long count, DWORD milliseconds) {
    return countChanged_.wait_for(held, std::chrono::milliseconds(milliseconds),
                                  [&] { return waiting_ == count; });
  }

 private:
  long waiting_ = 0;
  std::condition_variable countChanged_;
};

}  // namespace win32
