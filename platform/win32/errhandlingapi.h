// Structured-exception entry points of the Windows API on POSIX signals: the unhandled-exception
// filter, vectored exception handlers and the run-time library's pure-call handler.
//
// The first filter or vectored handler installs one sigaction handler (SA_SIGINFO|SA_ONSTACK,
// with an alternate signal stack for the installing thread when it has none) for SIGSEGV,
// SIGBUS, SIGILL and SIGFPE, keeping each signal's previous disposition. A signal becomes an
// exception record whose code is:
//   SIGSEGV                         0xC0000005 access violation (information: 0 read / 1 write
//                                   / 8 execute, and the faulting data address)
//   SIGBUS                          0xC0000006 in-page error (BUS_ADRALN: 0x80000002 misalignment)
//   SIGILL                          0xC000001D illegal instruction (ILL_PRVOPC: 0xC0000096)
//   SIGFPE FPE_INTDIV / FPE_INTOVF  0xC0000094 / 0xC0000095 integer division by zero / overflow
//   SIGFPE FPE_FLTDIV, FLTOVF, FLTUND, FLTRES, FLTINV, FLTSUB
//                                   0xC000008E, 0xC0000091, 0xC0000093, 0xC000008F, 0xC0000090,
//                                   0xC000008C; any other SIGFPE 0xC0000090
// The exception address is the instruction pointer of the interrupted context. Dispatch runs the
// vectored handlers in list order, then the unhandled-exception filter; a result of
// EXCEPTION_CONTINUE_EXECUTION resumes the interrupted code. Otherwise the previous disposition
// decides (the counterpart of a previous filter): a handler function is called with the signal,
// the default or "ignore" is restored and the signal raised again, so the process dies with the
// original signal.
//
// The filters and handlers of every module of the process meet in one dispatcher in
// quilwin32sys.so. Installing a filter answers the previous one as a stable trampoline that calls
// the filter installed below this one at the time of the fault; passing that back (the usual
// restore) takes the caller's filter out of the chain wherever it stands, and null takes out
// every filter of the calling module. A module's filters and handlers are also removed when it is
// unloaded. So unloading a module never leaves a chain that jumps into its unmapped code. The
// pure-call handler stays per module.
#pragma once

#include "win32/objbase.h"
#include "win32/winbase.h"

using DWORD64 = uint64_t;
using PVOID = void*;

constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005u;
constexpr DWORD EXCEPTION_IN_PAGE_ERROR = 0xC0000006u;
constexpr DWORD EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002u;
constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001Du;
constexpr DWORD EXCEPTION_PRIV_INSTRUCTION = 0xC0000096u;
constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094u;
constexpr DWORD EXCEPTION_INT_OVERFLOW = 0xC0000095u;
constexpr DWORD EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008Eu;
constexpr DWORD EXCEPTION_FLT_OVERFLOW = 0xC0000091u;
constexpr DWORD EXCEPTION_FLT_UNDERFLOW = 0xC0000093u;
constexpr DWORD EXCEPTION_FLT_INEXACT_RESULT = 0xC000008Fu;
constexpr DWORD EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090u;
constexpr DWORD EXCEPTION_ARRAY_BOUNDS_EXCEEDED = 0xC000008Cu;

constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
constexpr LONG EXCEPTION_CONTINUE_EXECUTION = -1;

constexpr DWORD EXCEPTION_MAXIMUM_PARAMETERS = 15;

struct EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  EXCEPTION_RECORD* ExceptionRecord;
  PVOID ExceptionAddress;
  DWORD NumberParameters;
  uintptr_t ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};

// The registers of a thread that the system reads: instruction, stack and frame pointer.
// Changes made by a handler that answers EXCEPTION_CONTINUE_EXECUTION are put back into the
// interrupted context. unwound/unwoundCount are the stand-in's own: StackWalk64 keeps the frames
// it found there between calls.
struct CONTEXT {
  DWORD64 Rip;
  DWORD64 Rsp;
  DWORD64 Rbp;
  DWORD64 unwound[64];
  DWORD unwoundCount;
};

struct EXCEPTION_POINTERS {
  EXCEPTION_RECORD* ExceptionRecord;
  CONTEXT* ContextRecord;
};

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS* information);
using PVECTORED_EXCEPTION_HANDLER = LONG (*)(EXCEPTION_POINTERS* information);

// Installs an unhandled-exception filter on top of the chain (64 entries) and answers the previous
// filter (see above); a previous filter handed back or null removes as described.
QUILWIN32_SYS_API LPTOP_LEVEL_EXCEPTION_FILTER
SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
// Adds a handler, first in the list when first is not 0, else last; the handle for removal, or
// null when the list (32 entries) is full.
QUILWIN32_SYS_API PVOID AddVectoredExceptionHandler(ULONG first, PVECTORED_EXCEPTION_HANDLER handler);
// Removes a handler added by AddVectoredExceptionHandler; 0 when the handle is unknown.
QUILWIN32_SYS_API ULONG RemoveVectoredExceptionHandler(PVOID handle);
// Removes every filter and handler whose code lies in the module loaded at that address.
QUILWIN32_SYS_API void QuilSysForgetModule(const void* module);
QUILWIN32_SYS_API bool QuilSysFaultHandlersInstalled();

// The run-time library's pure-call handler, called when a pure virtual function is called
// (before the program is ended with SIGABRT). Answers the handler it replaces.
using _purecall_handler = void (*)();
_purecall_handler _set_purecall_handler(_purecall_handler handler);

// Control interface of the stand-in, for tests: whether the signal handlers are installed.
namespace win32 {
bool faultHandlersInstalled();
}
