// Module queries of the process (PSAPI and the module file name), on dl_iterate_phdr.
// A module handle is the address of the first byte of the module's image.
//
// The system's processes (processes.cpp), on /proc: their ids and executable paths. There are no
// device paths here, so a process's image name is its executable's path as it is (QueryDosDeviceA,
// fileapi.h, maps drive letters to device names only as a test sets them). LoadLibraryA of
// "psapi.dll" (any case) answers the stand-in's own module, and GetProcAddress on it answers
// "EnumProcesses", "GetProcessImageFileNameA" and "GetModuleFileNameExA" (libloader.h).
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

// The ids of the running processes, as many as bytes holds; *bytesReturned the bytes filled.
BOOL EnumProcesses(DWORD* processIds, DWORD bytes, DWORD* bytesReturned);
// The executable path of the process (a handle of OpenProcess, or GetCurrentProcess()), with its
// terminator; its length, or 0 when it cannot be read (another user's process) or does not fit
// size (ERROR_INSUFFICIENT_BUFFER, nothing written).
DWORD GetProcessImageFileNameA(HANDLE process, LPSTR imageFileName, DWORD size);
// The same for the process's main module (module null); another module 0 (ERROR_NOT_SUPPORTED).
DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR fileName, DWORD size);
using ENUMPROCESSESPROC = BOOL (*)(DWORD*, DWORD, DWORD*);
using GETPROCESSIMAGEFILENAMEAPROC = DWORD (*)(HANDLE, LPSTR, DWORD);
using GETMODULEFILENAMEEXAPROC = DWORD (*)(HANDLE, HMODULE, LPSTR, DWORD);
