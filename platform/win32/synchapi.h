// Mutexes. A mutex is a kernel object (winbase.h): WaitForSingleObject owns it (WAIT_OBJECT_0)
// or answers WAIT_TIMEOUT when it stays owned by another thread that long; its owner may wait
// again (recursive) and gives each wait back with ReleaseMutex; CloseHandle drops the handle.
//
// A named mutex is one object for every module that creates it by that name while any handle of
// it is open. The stand-in keeps the names in quilwin32sys.so, so they are known within the
// process (every module of it), not to other processes. A mutex whose owner ends without
// releasing it stays owned (no abandoned state).
#pragma once

#include "win32/objbase.h"
#include "win32/winbase.h"

constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_NOT_OWNER = 288;

// A new mutex, or a new handle of the named one that exists (then GetLastError answers
// ERROR_ALREADY_EXISTS and initialOwner is ignored, else 0). initialOwner: the calling thread owns
// the new mutex. Null or empty name: a mutex of its own. The security attributes are ignored.
HANDLE CreateMutexW(void* attributes, BOOL initialOwner, LPCWSTR name);
// Gives one wait of the owner back; the mutex is free when all are. FALSE with ERROR_NOT_OWNER
// when the calling thread does not own it, ERROR_INVALID_HANDLE for a handle of no mutex.
BOOL ReleaseMutex(HANDLE mutex);

// Stand-in control: waits at most milliseconds until exactly count threads wait for the named
// mutex (the name is opened as CreateMutexW does for the time of the call); TRUE when they do.
QUILWIN32_SYS_API BOOL QuilSysAwaitMutexWaiters(LPCWSTR name, LONG count, DWORD milliseconds);

// Internal: the process-wide part behind CreateMutexW (existed: whether the name was known) and
// ReleaseMutex (0, ERROR_INVALID_HANDLE or ERROR_NOT_OWNER).
QUILWIN32_SYS_API HANDLE QuilSysCreateMutex(BOOL initialOwner, LPCWSTR name, BOOL* existed);
QUILWIN32_SYS_API DWORD QuilSysReleaseMutex(HANDLE mutex);
