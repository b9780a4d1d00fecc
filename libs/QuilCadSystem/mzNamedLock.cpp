/*
 * Creates or opens the named mutex and holds it from constructor to destructor.
 */
#include "QuilCadSystem/mzNamedLock.h"

#include <stdexcept>

#include "win32/synchapi.h"

mzNamedLockC::mzNamedLockC(const wchar_t* name) : mutex_(CreateMutexW(nullptr, FALSE, name)) {
  if (!mutex_) throw std::runtime_error("the named lock cannot be created");
  // The destructor does not run after a throwing constructor, so the handle is closed here.
  if (WaitForSingleObject(mutex_, INFINITE) != WAIT_OBJECT_0) {
    (void)CloseHandle(mutex_);
    throw std::runtime_error("the named lock cannot be taken");
  }
}

mzNamedLockC::~mzNamedLockC() {
  (void)ReleaseMutex(mutex_);
  (void)CloseHandle(mutex_);
}
