/*
 * Turns export names into function addresses, loading the library that holds them on first need.
 * The free functions take the loader lock and then go through the module-wide loader, whose table
 * maps library names to handles; the members rely on that lock. A slot that is already filled ends
 * the search early, in getCoreProcAddress even before the lock.
 */
#include "QuilCadSystem/coreLoader.h"

#include <string>

#include "QuilCadSystem/mzCriticalSection.h"
#include "QuilCadSystem/mzEnv.h"
#include "QuilCadSystem/mzModuleWide.h"
#include "win32/winuser.h"

namespace {

// The loader lock; zero-filled storage is a valid lock, so it may be used before static
// construction and after static destruction.
mzCriticalSectionC coreLoaderLock;

using coreLoaderInstanceT = mzModuleWideT<coreLoaderC, coreLoaderC::cleanupPriority>;

constexpr wchar_t binFolderText[] = L"$TAVORIN/bin/$OSNAME/$OSSIZE";
constexpr wchar_t moduleSuffix[] = L".so";

}  // namespace

coreLoaderC* coreLoaderC::instance() { return coreLoaderInstanceT::instance(); }

coreLoaderC* coreLoaderC::existing() { return coreLoaderInstanceT::existing(); }

coreLoaderC::coreLoaderC() : binFolder_(mzEnvResolve(binFolderText, mzEnvSourceAllBits)) {}

coreLoaderC::~coreLoaderC() { unloadAll(); }

std::wstring coreLoaderC::libraryPath(const wchar_t* libraryName) const {
  std::wstring name = libraryName ? libraryName : L"";
  // The array size counts the terminating null, hence the minus one: 3 for ".so".
  const size_t suffixLength = sizeof(moduleSuffix) / sizeof(wchar_t) - 1;
  const size_t first = name.find(moduleSuffix);
  // "a.so" matches at 1, and 1 + 3 is its length, so it stays; "a.so.1" has length 6 and becomes
  // "a.so.1.so".
  if (first == std::wstring::npos || first + suffixLength != name.size()) name += moduleSuffix;
  std::wstring path = binFolder_ + L"/" + name;
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  return path;
}

HMODULE coreLoaderC::loadLibrary(const wchar_t* libraryName) {
  // The current folder stays as it is: dependencies are found through the module's run path.
  return LoadLibraryExW(libraryPath(libraryName).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool coreLoaderC::getProcAddress(const wchar_t* libraryName, const char* exportName, void** slot) {
  if (!slot || !exportName) return false;
  // Repeated under the lock, since another thread may have filled the slot after
  // getCoreProcAddress found it empty.
  if (*slot) return true;
  const std::wstring name = libraryName ? libraryName : L"";
  auto it = modules_.find(name);
  // The key is the name as given, so "QuilCore" and "QuilCore.so" become two entries, each with
  // its own load.
  if (it == modules_.end()) it = modules_.emplace(name, loadLibrary(name.c_str())).first;
  if (!it->second) return false;
  void* address = reinterpret_cast<void*>(GetProcAddress(it->second, exportName));
  // Pairs with the acquire load in getCoreProcAddress, which reads the slot without the lock.
  __atomic_store_n(slot, address, __ATOMIC_RELEASE);
  return address != nullptr;
}

void coreLoaderC::unloadAll() {
  for (auto& [name, module] : modules_) {
    if (module) FreeLibrary(module);
  }
  modules_.clear();
  binFolder_.clear();
}

bool loadCoreLibraryProc(const wchar_t* libraryName, const char* exportName, void** slot) {
  // Taken before instance(), so that creating the loader is serialized too.
  mzCriticalSectionLockC guard(coreLoaderLock);
  coreLoaderC* loader = coreLoaderC::instance();
  if (!exportName) return loader->loadLibrary(libraryName) != nullptr;
  return loader->getProcAddress(libraryName, exportName, slot);
}

bool getCoreProcAddress(const char* exportName, void** slot) {
  if (!slot) return false;
  if (__atomic_load_n(slot, __ATOMIC_ACQUIRE)) return true;
  return loadCoreLibraryProc(L"QuilCore", exportName, slot);
}

void showFatalStartupError(const char* text) {
  MessageBoxA(nullptr, text, "Fatal QUIL Startup Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void showMissingCoreExport(const char* exportName) {
  // A null name must not reach std::string; the prefix then stands alone.
  const std::string text = std::string("Error Load Service:") + (exportName ? exportName : "");
  showFatalStartupError(text.c_str());
}
