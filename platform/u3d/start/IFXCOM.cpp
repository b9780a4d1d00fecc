// The SDK's start routines, linked into each calling module: they load the core library beside
// that module and bind its entry points. State is per module, as the routines are.
#include "u3d/IFXCOM.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "u3d/u3dCoreControl.h"

namespace {

constexpr const char* coreLibrary = "IFXCore.so";

struct coreS {
  std::mutex lock;
  void* handle = nullptr;
  unsigned starts = 0;
  IFXCoreStartF start = nullptr;
  IFXCoreStopF stop = nullptr;
  IFXCoreCreateComponentF create = nullptr;
};

coreS& core() {
  static coreS c;
  return c;
}

// The core library's path: the folder of the module these routines are linked into.
std::string corePath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&corePath), &info) || !info.dli_fname) return coreLibrary;
  const std::string module = info.dli_fname;
  const size_t slash = module.rfind('/');
  return slash == std::string::npos ? coreLibrary : module.substr(0, slash + 1) + coreLibrary;
}

template <class F>
F entry(void* handle, const char* name) {
  return reinterpret_cast<F>(dlsym(handle, name));
}

}  // namespace

IFXRESULT IFXCOMInitialize() {
  coreS& c = core();
  std::lock_guard guard(c.lock);
  if (c.starts > 0) {
    ++c.starts;
    return IFX_W_ALREADY_INITIALIZED;
  }
  if (!c.handle) {
    void* handle = dlopen(corePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return IFX_E_CANNOT_LOAD_LIBRARY;
    c.start = entry<IFXCoreStartF>(handle, "IFXCoreStart");
    c.stop = entry<IFXCoreStopF>(handle, "IFXCoreStop");
    c.create = entry<IFXCoreCreateComponentF>(handle, "IFXCoreCreateComponent");
    if (!c.start || !c.stop || !c.create) {
      dlclose(handle);
      c.start = nullptr;
      c.stop = nullptr;
      c.create = nullptr;
      return IFX_E_CANNOT_FIND_ENTRY;
    }
    c.handle = handle;
  }
  const IFXRESULT result = c.start();
  if (IFXSUCCESS(result)) c.starts = 1;
  return result;
}

IFXRESULT IFXCOMUninitialize() {
  coreS& c = core();
  std::lock_guard guard(c.lock);
  if (c.starts == 0) return IFX_E_NOT_INITIALIZED;
  if (--c.starts > 0) return IFX_OK;
  const IFXRESULT result = c.stop();
  // With components still alive the library stays loaded: their code must outlive them.
  if (result == IFX_OK) {
    dlclose(c.handle);
    c.handle = nullptr;
    c.start = nullptr;
    c.stop = nullptr;
    c.create = nullptr;
  }
  return result;
}

bool IFXCOMUnloadCore() {
  coreS& c = core();
  std::lock_guard guard(c.lock);
  if (!c.handle) return false;
  if (c.starts > 0) (void)c.stop();
  dlclose(c.handle);
  c.handle = nullptr;
  c.starts = 0;
  c.start = nullptr;
  c.stop = nullptr;
  c.create = nullptr;
  return true;
}

IFXRESULT IFXCreateComponent(IFXREFCID classId, IFXREFIID interfaceId, void** component) {
  coreS& c = core();
  IFXCoreCreateComponentF create = nullptr;
  {
    std::lock_guard guard(c.lock);
    if (c.starts > 0) create = c.create;
  }
  if (!create) {
    if (component) *component = nullptr;
    return IFX_E_NOT_INITIALIZED;
  }
  return create(&classId, &interfaceId, component);
}
