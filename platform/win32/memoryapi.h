// VirtualQuery: what the process's address space holds at an address, read from the kernel's
// list of the process's mappings. A walk over the address space (each query at the end of the
// region the thread's previous query answered) reads that list once, at its first query, and sees
// the mappings as they were then. Not for signal handlers (it reads a file and allocates).
#pragma once

#include "win32/winbase.h"

constexpr DWORD PAGE_NOACCESS = 0x01;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_WRITECOPY = 0x08;
constexpr DWORD PAGE_EXECUTE = 0x10;
constexpr DWORD PAGE_EXECUTE_READ = 0x20;
constexpr DWORD PAGE_EXECUTE_READWRITE = 0x40;

constexpr DWORD MEM_COMMIT = 0x1000;
constexpr DWORD MEM_FREE = 0x10000;
constexpr DWORD MEM_PRIVATE = 0x20000;
constexpr DWORD MEM_MAPPED = 0x40000;

struct MEMORY_BASIC_INFORMATION {
  void* BaseAddress;
  void* AllocationBase;
  DWORD AllocationProtect;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
};

// Fills *info for the region that holds address: BaseAddress is the address's page, RegionSize
// runs to the end of that mapping (MEM_COMMIT, Protect from its rights, Type MEM_MAPPED for a
// file's mapping, else MEM_PRIVATE) or, between mappings, to the next mapping (MEM_FREE,
// PAGE_NOACCESS). Adjacent mappings are separate regions even with equal rights. Answers
// sizeof(MEMORY_BASIC_INFORMATION), or 0 (ERROR_INVALID_PARAMETER) for a bad argument or an
// address past the last mapping.
SIZE_T VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, SIZE_T length);
