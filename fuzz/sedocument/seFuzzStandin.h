// Shared by the fuzz targets that drive the installed Solid Edge stand-in: the run's own folder and
// the stand-in's application, made through the module's class object as the system reaches it.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "win32/comutil.h"
#include "win32/objbase.h"

namespace sefuzz {

inline void check(bool ok) {
  if (!ok) std::abort();
}

// The run's own folder ("/tmp/quil-<name>-XXXXXX", the first call's name), removed at exit.
inline std::string runFolder(const char* name) {
  struct madeS {
    std::string path;
    ~madeS() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const madeS made = [name] {
    std::string pattern = std::string("/tmp/quil-") + name + "-XXXXXX";
    check(mkdtemp(pattern.data()) != nullptr);
    return madeS{pattern};
  }();
  return made.path;
}

// The installed module, loaded (with COM) at the first call.
inline void* standinModule() {
  static void* module = [] {
    (void)setenv("TAVORIN", QUIL_INST_DIR, 0);
    check(SUCCEEDED(CoInitialize(nullptr)));
    void* loaded = dlopen(QUIL_INST_DIR "/cad/solidedge/solidedge.so", RTLD_NOW);
    check(loaded != nullptr);
    return loaded;
  }();
  return module;
}

// Calls the member id of target by number with the arguments (first first) and the flags.
inline HRESULT invoke(IDispatch* target, DISPID id, WORD flags, std::vector<_variant_t> arguments,
                      _variant_t& result) {
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  return target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, &result, nullptr, nullptr);
}

// A new application of the stand-in, the caller's reference.
inline IDispatch* newApplication() {
  using getT = HRESULT(REFCLSID, REFIID, void**);
  auto* get = reinterpret_cast<getT*>(dlsym(standinModule(), "DllGetClassObject"));
  constexpr CLSID application{0x1A2B3C4D, 0x5E6F, 0x4071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
  IClassFactory* factory = nullptr;
  check(get && get(application, IID_IClassFactory, reinterpret_cast<void**>(&factory)) == S_OK);
  IDispatch* app = nullptr;
  check(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&app)) == S_OK);
  factory->Release();
  return app;
}

}  // namespace sefuzz
