// The debug-help functions the system calls (stack walk, symbols, source lines, module bases),
// with ReadProcessMemory and GetModuleFileNameA that the same callers need.
//
// On Linux: StackWalk64 walks the calling thread with the unwinder (the frames of an interrupted
// context are found because the unwinder passes through the signal frame); symbols come from the
// modules' symbol tables and dladdr, source lines from their debug information when the build
// has it (GCC's libbacktrace). A module base is the address of the first byte of its image, as
// for module handles. Nothing here allocates from the heap after SymInitialize, so these
// functions may be used from a fault handler. Callers serialise them, as on Windows.
#pragma once

#include "win32/errhandlingapi.h"
#include "win32/psapi.h"

using ULONG64 = uint64_t;
using PCSTR = const char*;
using USHORT = uint16_t;
using PULONG = ULONG*;

constexpr DWORD SYMOPT_LOAD_LINES = 0x10;
constexpr DWORD IMAGE_FILE_MACHINE_I386 = 0x14c;
constexpr DWORD IMAGE_FILE_MACHINE_AMD64 = 0x8664;

enum ADDRESS_MODE { AddrMode1616 = 0, AddrMode1632 = 1, AddrModeReal = 2, AddrModeFlat = 3 };

struct ADDRESS64 {
  DWORD64 Offset;
  WORD Segment;
  ADDRESS_MODE Mode;
};

struct STACKFRAME64 {
  ADDRESS64 AddrPC;
  ADDRESS64 AddrReturn;
  ADDRESS64 AddrFrame;
  ADDRESS64 AddrStack;
  ADDRESS64 AddrBStore;
  PVOID FuncTableEntry;
  DWORD64 Params[4];
  BOOL Far;
  BOOL Virtual;
  // Reserved[0] is the walk's position: 0 before the first call.
  DWORD64 Reserved[3];
};

struct IMAGEHLP_LINE64 {
  DWORD SizeOfStruct;
  PVOID Key;
  DWORD LineNumber;
  // Valid while the process runs.
  char* FileName;
  DWORD64 Address;
};

struct SYMBOL_INFO {
  ULONG SizeOfStruct;
  ULONG TypeIndex;
  ULONG64 Reserved[2];
  ULONG Index;
  ULONG Size;
  ULONG64 ModBase;
  ULONG Flags;
  ULONG64 Value;
  ULONG64 Address;
  ULONG Register;
  ULONG Scope;
  ULONG Tag;
  ULONG NameLen;
  // Room for MaxNameLen characters in Name, which the caller provides after the record.
  ULONG MaxNameLen;
  char Name[1];
};

using PREAD_PROCESS_MEMORY_ROUTINE64 = BOOL (*)(HANDLE, DWORD64, PVOID, DWORD, DWORD*);
using PFUNCTION_TABLE_ACCESS_ROUTINE64 = PVOID (*)(HANDLE, DWORD64);
using PGET_MODULE_BASE_ROUTINE64 = DWORD64 (*)(HANDLE, DWORD64);
using PTRANSLATE_ADDRESS_ROUTINE64 = DWORD64 (*)(HANDLE, HANDLE, ADDRESS64*);

DWORD SymSetOptions(DWORD options);
// Prepares the symbol tables (once per module of the stand-in); FALSE for another process.
BOOL SymInitialize(HANDLE process, PCSTR searchPath, BOOL invadeProcess);
// Source file and line of an address; FALSE when the build has no line information for it.
BOOL SymGetLineFromAddr64(HANDLE process, DWORD64 address, DWORD* displacement, IMAGEHLP_LINE64* line);
// The symbol that holds an address; FALSE when none is known.
BOOL SymFromAddr(HANDLE process, DWORD64 address, DWORD64* displacement, SYMBOL_INFO* symbol);
// Non-null for an address in a module's code (the stand-in has no function tables to hand out).
PVOID SymFunctionTableAccess64(HANDLE process, DWORD64 address);
// The base of the module whose code holds the address; 0 when no module's code holds it.
DWORD64 SymGetModuleBase64(HANDLE process, DWORD64 address);
// One step of a walk: the first call answers the frame of AddrPC (found on the calling thread's
// stack by that address, or else by AddrFrame), each further call the next outer frame. FALSE at
// the end. Only the calling thread's stack can be walked; machine type and routines are ignored.
// When the first call is also given AddrStack, the stack pointer of that frame (the frame address
// of the frame it called), the first 16 frames are found without the unwinder wherever the sizes
// of their frames are known from earlier walks; the frames are the same. That form is not for
// fault handlers.
BOOL StackWalk64(DWORD machineType, HANDLE process, HANDLE thread, STACKFRAME64* frame, PVOID contextRecord,
                 PREAD_PROCESS_MEMORY_ROUTINE64 readMemory,
                 PFUNCTION_TABLE_ACCESS_ROUTINE64 functionTableAccess,
                 PGET_MODULE_BASE_ROUTINE64 getModuleBase, PTRANSLATE_ADDRESS_ROUTINE64 translateAddress);

// The kernel's capture of the calling thread's return addresses: framesToCapture of them after
// the first framesToSkip, the first being the return address into the caller. Follows the frame
// rules StackWalk64 uses, without a lock and without the unwinder, so that many threads capture at
// once; the frames are those StackWalk64 answers. 0 when the stack cannot be followed that way (a
// frame without a known rule, or one leading outside the thread's stack): StackWalk64 can walk
// it then. backTraceHash, when given, receives the sum of the addresses. Not for fault handlers.
USHORT RtlCaptureStackBackTrace(ULONG framesToSkip, ULONG framesToCapture, PVOID* backTrace,
                                PULONG backTraceHash);

// Copies bytes of the current process; FALSE (and *read = bytes copied) when part is unreadable.
BOOL ReadProcessMemory(HANDLE process, const void* address, void* buffer, SIZE_T size, SIZE_T* read);
// The 8-bit form of GetModuleFileNameW, for a module base (null: the program). Does not allocate.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
