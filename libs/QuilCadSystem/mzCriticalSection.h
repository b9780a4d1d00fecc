// The base library's lock: recursive, and usable as a static object before its constructor has
// run (zero-filled storage is a valid, not yet initialised lock). Every lock of the base library
// is an mzCriticalSectionC.
#pragma once

#include <cstdint>

#include "win32/winbase.h"

class mzCriticalSectionC {
 public:
  // Does nothing: the first lock() initialises.
  mzCriticalSectionC() noexcept {}
  // Deletes the platform lock when initialised; a later lock() initialises it again.
  ~mzCriticalSectionC();
  mzCriticalSectionC(const mzCriticalSectionC&) = delete;
  mzCriticalSectionC& operator=(const mzCriticalSectionC&) = delete;

  // Initialises on first use (safe when two threads arrive at once), then enters; recursive.
  void lock();
  // Leaves; does nothing when the lock was never initialised.
  void unlock();
  bool isInitialized() const;

 private:
  CRITICAL_SECTION section_;
  // Present when they hold this-size, this, this+size in that order.
  uintptr_t markers_[3];
};

static_assert(sizeof(mzCriticalSectionC) == 64, "platform lock plus three marker words");

// Scope guard of an mzCriticalSectionC; unlock() early and relock() again as needed.
class mzCriticalSectionLockC {
 public:
  explicit mzCriticalSectionLockC(mzCriticalSectionC& lock);
  explicit mzCriticalSectionLockC(mzCriticalSectionC* lock) : mzCriticalSectionLockC(*lock) {}
  ~mzCriticalSectionLockC() { unlock(); }
  mzCriticalSectionLockC(const mzCriticalSectionLockC&) = delete;
  mzCriticalSectionLockC& operator=(const mzCriticalSectionLockC&) = delete;

  // Count down by one; unlocks when it goes from 1 to 0.
  void unlock();
  // Locks again when the count is 0.
  void relock();

 private:
  mzCriticalSectionC* lock_;
  int32_t count_;
};
