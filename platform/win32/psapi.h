// Module queries of the process (PSAPI and the module file name), on dl_iterate_phdr.
// A module handle is the address of the first byte of the module's image.
#pragma once

#include "win32/winbase.h"

using HMODULE = void*;
using HINSTANCE = void*;

struct MODULEINFO {
  void* lpBaseOfDll;
  DWORD SizeOfImage;
  void* EntryPoint;
};

// The file name of a module (null: the program), cut to size-1 characters plus NUL; the
// number of characters copied without the NUL, or 0 when the module is unknown.
DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size);
// Fills up to bytes/sizeof(HMODULE) handles; *needed is the size all handles would take.
BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, DWORD* needed);
BOOL GetModuleInformation(HANDLE process, HMODULE module, MODULEINFO* info, DWORD bytes);
