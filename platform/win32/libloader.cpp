#include "win32/libloader.h"

#include <dlfcn.h>
#include <link.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "win32/localtext.h"
#include "win32/regularFile.h"

namespace {

std::string localPath(LPCWSTR fileName) {
  std::wstring wide(fileName);
  for (wchar_t& c : wide) {
    if (c == L'\\') c = L'/';
  }
  return win32::localFromWide(wide);
}

// Open modules by their handle, with the dlopen handle behind it and the references taken here.
struct OpenModule {
  void* dl = nullptr;
  uint64_t references = 0;
};

struct LoaderState {
  std::mutex mutex;
  std::map<HMODULE, OpenModule> modules;
  win32::LibraryLoadStats stats{};
};

// The state outlives every static destructor and cleanup callback that frees modules: it is
// released by an exit step registered before any of them (by the module's first constructor),
// so it runs after all of them, when the module is unloaded or the process ends.
LoaderState* loaderState = nullptr;

LoaderState& state() {
  static LoaderState* first = (loaderState = new LoaderState());  // thread-safe first creation
  (void)first;
  if (!loaderState) loaderState = new LoaderState();  // only after the exit step, during teardown
  return *loaderState;
}

void releaseLoaderState() {
  delete loaderState;
  loaderState = nullptr;
}

__attribute__((constructor(101))) void registerLoaderStateRelease() { std::atexit(releaseLoaderState); }

HMODULE imageBase(void* dl) {
  link_map* map = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  Dl_info info{};
  if (!dladdr(map->l_ld, &info) || !info.dli_fbase) return nullptr;
  return info.dli_fbase;
}

// The module that carries this stand-in: it answers "psapi.dll".
HMODULE standinModule() {
  Dl_info info{};
  return dladdr(reinterpret_cast<void*>(&EnumProcesses), &info) ? info.dli_fbase : nullptr;
}

bool namesPsapi(LPCSTR fileName) {
  std::string name(fileName);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "psapi.dll";
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
  if (!fileName) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (namesPsapi(fileName)) return standinModule();
  return LoadLibraryW(win32::wideFromLocal(fileName).c_str());
}

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD) {
  LoaderState& s = state();
  {
    std::lock_guard<std::mutex> guard(s.mutex);
    ++s.stats.loadCalls;
    s.stats.lastPath = fileName ? fileName : L"";
    ++s.stats.loadsByPath[s.stats.lastPath];
  }
  if (!fileName || file || !*fileName) {
    std::lock_guard<std::mutex> guard(s.mutex);
    ++s.stats.failedLoads;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A file named by its path must be a regular file: the loader would wait for ever on a FIFO.
  const std::string path = localPath(fileName);
  if (path.find('/') != std::string::npos) {
    int error = 0;
    const int fd = win32::openRegularFile(path.c_str(), O_RDONLY, 0, error);
    if (fd < 0) {
      std::lock_guard<std::mutex> guard(s.mutex);
      s.stats.lastError = path + ": " + win32::reasonText(error);
      ++s.stats.failedLoads;
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    ::close(fd);
  }
  // Not under the lock: the module's initialisers may load modules themselves.
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  HMODULE module = dl ? imageBase(dl) : nullptr;
  std::lock_guard<std::mutex> guard(s.mutex);
  if (!module) {
    const char* message = dl ? nullptr : dlerror();
    s.stats.lastError = message ? message : "the module has no image";
    if (dl) dlclose(dl);
    ++s.stats.failedLoads;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  OpenModule& open = s.modules[module];
  open.dl = dl;
  ++open.references;
  return module;
}

HMODULE LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

FARPROC GetProcAddress(HMODULE module, LPCSTR exportName) {
  if (!module || !exportName) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (module == standinModule()) {
    const std::string name(exportName);
    if (name == "EnumProcesses") return reinterpret_cast<FARPROC>(&EnumProcesses);
    if (name == "GetProcessImageFileNameA") return reinterpret_cast<FARPROC>(&GetProcessImageFileNameA);
    if (name == "GetModuleFileNameExA") return reinterpret_cast<FARPROC>(&GetModuleFileNameExA);
  }
  void* dl = nullptr;
  bool borrowed = false;
  {
    LoaderState& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = s.modules.find(module);
    if (it != s.modules.end()) dl = it->second.dl;
  }
  if (!dl) {
    // A module loaded otherwise (the program, a dependency): reach it by its file name.
    Dl_info info{};
    if (!dladdr(module, &info) || info.dli_fbase != module || !info.dli_fname) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    dl = dlopen(*info.dli_fname ? info.dli_fname : nullptr, RTLD_NOW | RTLD_NOLOAD | RTLD_LOCAL);
    if (!dl) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    borrowed = true;
  }
  void* address = dlsym(dl, exportName);
  if (borrowed) dlclose(dl);
  if (!address) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(address);
}

BOOL FreeLibrary(HMODULE module) {
  void* dl = nullptr;
  {
    LoaderState& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = s.modules.find(module);
    // The stand-in's own module ("psapi.dll") was never loaded here: nothing to drop.
    if (it == s.modules.end() && module && module == standinModule()) return TRUE;
    if (it == s.modules.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    dl = it->second.dl;
    if (--it->second.references == 0) s.modules.erase(it);
    ++s.stats.freeCalls;
  }
  dlclose(dl);
  return TRUE;
}

namespace win32 {
LibraryLoadStats libraryLoadStats() {
  LoaderState& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  return s.stats;
}
}  // namespace win32
