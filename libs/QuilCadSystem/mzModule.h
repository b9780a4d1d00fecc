// Which module (the program or a library) holds a code address, and its file name.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "QuilCadSystem/mzCriticalSection.h"
#include "QuilCadSystem/mzModuleWide.h"
#include "win32/psapi.h"

// The module-wide module map: modules by base address, their extent, their file names.
// Entries are added and never removed while the map lives.
class mzModuleMapC {
 public:
  static constexpr int32_t cleanupPriority = 0;
  static mzModuleMapC* instance();

  // The file name of the module that holds the address, or empty. With refresh, modules
  // loaded since the last refresh are entered first.
  std::wstring moduleFileName(const void* address, bool mayRefresh);

 private:
  struct ModuleInfo {
    uintptr_t base;
    uintptr_t size;
    void* entry;
  };
  bool lookup(uintptr_t address, std::wstring& name);
  void refresh();

  mzCriticalSectionC lock_;
  std::map<uintptr_t, HMODULE> modulesByBase_;
  std::map<HMODULE, ModuleInfo> infoByHandle_;
  std::map<HMODULE, std::wstring> namesByHandle_;
};

// The file name of the module holding the address; empty when it lies in no module.
std::wstring mzComModuleFileName(const void* address, bool mayRefresh);
// The same (refreshing) copied with its NUL into buffer, cut to size-1 characters.
void QuilCoreGetModuleFileName(const void* address, wchar_t* buffer, uint32_t size);
// The file name of the module that holds the base library's own code; kept after the first call.
const wchar_t* mzThisModuleFileName();
// The part of mzThisModuleFileName after the last '/' or '\'; points into the kept name.
const wchar_t* mzThisModuleBaseName();
// Whether the base library's own code lies in the program rather than in a library it loaded.
// Keeps no state, so it may be asked after the module-wide cleanup.
bool mzThisModuleIsProgram();
