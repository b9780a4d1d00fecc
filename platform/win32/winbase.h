// Windows base types, handles, interlocked operations, critical sections, threads and processes,
// implemented on POSIX threads and /proc. Only what the system calls is declared.
//
// Handles are reference-counted objects of the stand-in; CloseHandle releases one reference (of a
// file handle, see fileapi.h: closes the file).
// GetCurrentThread() and GetCurrentProcess() answer pseudo handles that DuplicateHandle turns
// into real ones. Thread ids are the kernel's thread ids (gettid).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "win32/processthreadsapi.h"

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using UINT = unsigned int;
using BOOL = int;
using WCHAR = wchar_t;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPSTR = char*;
using LPCSTR = const char*;
using HANDLE = void*;
using HGLOBAL = void*;
using SIZE_T = size_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD DUPLICATE_SAME_ACCESS = 2;
constexpr DWORD THREAD_ALL_ACCESS = 0x1FFFFF;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x400;
constexpr DWORD PROCESS_DUP_HANDLE = 0x40;
constexpr DWORD PROCESS_VM_READ = 0x10;
constexpr UINT GMEM_FIXED = 0;
constexpr UINT GMEM_MOVEABLE = 0x2;
constexpr UINT GMEM_ZEROINIT = 0x40;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = GMEM_SHARE;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_NOT_LOCKED = 158;
constexpr DWORD NO_ERROR = 0;

DWORD GetLastError();
void SetLastError(DWORD code);

constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
// The text of a system error code into buffer: FORMAT_MESSAGE_FROM_SYSTEM, without source,
// arguments or an allocated buffer. Known are the codes the file calls answer (fileapi.h), whose
// texts are those of the C library (strerror), without a line end, and the COM status codes the
// CAD links meet (E_FAIL, E_POINTER, E_INVALIDARG, E_NOINTERFACE, E_OUTOFMEMORY, the DISP_E_
// codes), whose texts are the system's, ending in "\r\n" as it gives them. The length of the
// text, or 0 (ERROR_MR_MID_NOT_FOUND for an unknown code, ERROR_INSUFFICIENT_BUFFER when it does
// not fit).
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, va_list* arguments);

// Full-barrier interlocked operations.
LONG InterlockedExchangeAdd(LONG volatile* slot, LONG delta);
LONG InterlockedIncrement(LONG volatile* slot);
LONG InterlockedDecrement(LONG volatile* slot);
LONG InterlockedExchange(LONG volatile* slot, LONG value);
LONG InterlockedCompareExchange(LONG volatile* slot, LONG exchange, LONG comparand);
void* InterlockedCompareExchangePointer(void* volatile* slot, void* exchange, void* comparand);

// A recursive lock; the storage of a pthread mutex.
struct CRITICAL_SECTION {
  alignas(8) unsigned char storage[40];
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);

void Sleep(DWORD milliseconds);

// Global memory blocks. A fixed block's handle is its memory; a moveable block (GMEM_MOVEABLE)
// has a handle of its own, which GlobalLock turns into the memory (the lock is counted;
// GlobalUnlock answers TRUE while locks remain, else FALSE with NO_ERROR, ERROR_NOT_LOCKED for a
// block not locked). GMEM_SHARE is accepted (every block may be handed to another module of the
// process, which frees it with GlobalFree). GlobalSize answers the size asked for, 0 for a null
// handle (ERROR_INVALID_HANDLE). GlobalFree answers null; a null handle is nothing to free.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
void* GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);

// Threads (GetCurrentThreadId: processthreadsapi.h).
HANDLE GetCurrentThread();
HANDLE GetCurrentProcess();
using ULONG_PTR = uintptr_t;
// The lowest and the highest address (exclusive) of the calling thread's stack; both 0 when they
// cannot be told. Not for signal handlers.
void GetCurrentThreadStackLimits(ULONG_PTR* lowLimit, ULONG_PTR* highLimit);
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD access,
                     BOOL inherit, DWORD options);
BOOL CloseHandle(HANDLE handle);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
DWORD GetThreadId(HANDLE thread);
// Waits for a thread or a process to end; WAIT_OBJECT_0 when it has, WAIT_TIMEOUT when not.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// POSIX threads cannot be ended from outside safely: always FALSE with ERROR_NOT_SUPPORTED.
BOOL TerminateThread(HANDLE thread, DWORD exitCode);

// Run-time library thread creation: the handle (as an integer) or 0 on failure.
uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                         unsigned initFlags, unsigned* threadId);
[[noreturn]] void _endthreadex(unsigned exitCode);

// Processes (GetCurrentProcessId: processthreadsapi.h).
// A handle of a running process, or null (ERROR_INVALID_PARAMETER) when no such process exists;
// any rights asked for (query, memory read) are granted.
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
// STILL_ACTIVE while the process runs; 0 once it has ended (its code is not known here).
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);

// Character conversion: CP_UTF8 and CP_ACP (the local 8-bit form, UTF-8 on Linux) to wide text
// and back. Counts of -1 mean "NUL-terminated, terminator included".
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int bytes, wchar_t* out, int outChars);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* text, int chars, char* out, int outBytes,
                        const char* defaultChar, BOOL* usedDefault);
