// The crash handler every module that carries the base library installs when it is loaded,
// chosen by the environment variable MZDBG_EXCEPTIONHANDLER (read as a decimal number):
//   unset, 0 or 1   an unhandled-exception filter: every fault that no one handles before it
//   2               a vectored handler: every access violation, also one handled later
//   other values    no fault handler
// and in every case a pure-call handler. Each appends one entry to the crash log
// "mzdbgcrash.log" in the folder named by tmp (or TMP), else temp (or TEMP), else "/tmp":
//   "Location %0p, Code %0x SEQ:%s\n" (fault address, exception code, its 8 code bytes in hex)
//   or "Location Unknown\n" (pure call), then one line per frame of the call stack
//   (mzDbgStackText). The folder is read when the handlers are installed. The log is opened
//   O_APPEND|O_CREAT|O_NOFOLLOW with mode 0600 for every entry and the entry is written with
//   write(2); nothing is written when it cannot be opened or is no regular file.
// Every step of a handler is async-signal-safe: what it needs (the log's path, the debug-help
// layer) is made at installation, and on the way it allocates nothing, takes no lock that a
// thread-local touch guards, first-touches no thread-local storage and calls only the kernel
// for its thread id and the file.
// On Linux faults are signals; win32/errhandlingapi.h tells which exception code each signal
// becomes (SIGSEGV 0xC0000005, SIGBUS 0xC0000006, SIGILL 0xC000001D, SIGFPE 0xC0000094 for an
// integer division by zero, ...). After the entry the earlier handler of the signal decides, so
// an unhandled fault still ends the process with its original signal; a pure call ends it with
// SIGABRT.
#pragma once

#include "QuilCadSystem/mzDbgStack.h"
#include "win32/errhandlingapi.h"

// Appends one crash entry: with information the location line of the fault, without it
// "Location Unknown\n", then the stack text. Does not allocate; usable in a fault handler.
void mzDbgWriteCrashLog(const EXCEPTION_POINTERS* information, const mzDbgStackC& stack);

// Installs the handlers as MZDBG_EXCEPTIONHANDLER says; run once at load by a static object.
void mzDbgInstallHandlers();
// Puts back what mzDbgInstallHandlers replaced; run at unload.
void mzDbgRemoveHandlers();

// The installed handlers. The filter answers what the filter it replaced answers (continue
// search when none); the vectored handler always answers continue search.
LONG mzDbgTopLevelFilter(EXCEPTION_POINTERS* information);
LONG mzDbgVectoredHandler(EXCEPTION_POINTERS* information);
void mzDbgPureCallHandler();
