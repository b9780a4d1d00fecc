// Loading modules by file name and resolving their exports, on dlopen/dlsym/dlclose.
//
// A module handle is the address of the first byte of the module's image, the same value the
// module queries of psapi.h answer. Modules are opened with RTLD_NOW | RTLD_LOCAL, so two modules
// that each carry the base library never bind to each other's copy. The libraries a module needs
// are found through its run path ($ORIGIN), which takes the place of LOAD_WITH_ALTERED_SEARCH_PATH;
// the process's current folder is neither used nor changed. Both "/" and "\" separate folders.
//
// Any thread may call these functions.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "win32/psapi.h"
#include "win32/winbase.h"

using FARPROC = void (*)();

constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;

// Loads the module (one more reference when it is already loaded). Null on failure, with
// ERROR_MOD_NOT_FOUND as the last error; a module named by a path that is no regular file (a
// FIFO, a device) is refused before it is opened for loading. The file handle argument must be
// null.
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags);
HMODULE LoadLibraryW(LPCWSTR fileName);
// The same for a local 8-bit name; "psapi.dll" (any case) answers the stand-in's own module,
// whose process status functions GetProcAddress answers (psapi.h). FreeLibrary of it does nothing.
HMODULE LoadLibraryA(LPCSTR fileName);
// The address of the export, or null with ERROR_PROC_NOT_FOUND (ERROR_INVALID_HANDLE for a handle
// that names no loaded module).
FARPROC GetProcAddress(HMODULE module, LPCSTR exportName);
// Drops one reference taken by LoadLibraryExW; the module is unloaded with its last reference.
BOOL FreeLibrary(HMODULE module);

// Control interface for tests: counts of the calls made since the process started.
namespace win32 {
struct LibraryLoadStats {
  uint64_t loadCalls;                            // LoadLibraryExW / LoadLibraryW calls, successful or not
  uint64_t failedLoads;                          // of those, the calls that answered null
  uint64_t freeCalls;                            // FreeLibrary calls that dropped a reference
  std::wstring lastPath;                         // the file name of the last load call, as given
  std::string lastError;                         // the loader's message of the last failed load
  std::map<std::wstring, uint64_t> loadsByPath;  // load calls per file name, as given
};
LibraryLoadStats libraryLoadStats();
}  // namespace win32
