// A lock that every module of the process finds by its name (the platform's named mutex), held
// for the life of the object. The base library is linked into each deliverable, so a lock object
// of one module is not seen by another, nor by a second copy of the same module; a named lock is
// one lock for all of them.
#pragma once

#include "win32/winbase.h"

class mzNamedLockC {
 public:
  // Waits until the lock of that name is free and holds it; recursive for the holding thread.
  // Throws std::runtime_error when the platform gives no lock of that name.
  explicit mzNamedLockC(const wchar_t* name);
  // Gives the lock back.
  ~mzNamedLockC();
  mzNamedLockC(const mzNamedLockC&) = delete;
  mzNamedLockC& operator=(const mzNamedLockC&) = delete;

 private:
  HANDLE mutex_;
};
