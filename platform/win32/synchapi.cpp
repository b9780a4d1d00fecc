// Mutexes: the Windows-shaped calls of each module over the process-wide part in quilwin32sys.so
// (sys/mutexstate.cpp), which keeps the names; the last error is the calling module's.
#include "win32/synchapi.h"

HANDLE CreateMutexW(void*, BOOL initialOwner, LPCWSTR name) {
  BOOL existed = FALSE;
  HANDLE mutex = QuilSysCreateMutex(initialOwner, name, &existed);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : 0);
  return mutex;
}

BOOL ReleaseMutex(HANDLE mutex) {
  const DWORD failure = QuilSysReleaseMutex(mutex);
  if (failure != 0) SetLastError(failure);
  return failure == 0 ? TRUE : FALSE;
}
