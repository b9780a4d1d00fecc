// The main loop of a CAD stand-in's own program (a local server, as the registry's LocalServer32
// names it; COM starts it with "-Embedding"): it loads the stand-in's module from beside itself,
// registers the application's class for the other processes of the run, and serves their calls on
// its one thread until the module's application has quit and no client holds an object, until the
// last client process holding one has gone, or until it is killed. The module's hook (its export
// onQuitExport) is told how to revoke the class once its application has quit, so that the next
// creation starts another program. The module stays loaded until the program ends: its static
// objects write the journal then. Header only, for programs that link nothing but the Windows
// stand-in.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>

#include "win32/objbase.h"

namespace cadauto {

namespace serverprogram {
inline DWORD classCookie = 0;
inline void revokeClass() {
  if (classCookie) (void)CoRevokeClassObject(classCookie);
  classCookie = 0;
}
inline std::string programFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string self(path, static_cast<size_t>(n));
  const size_t slash = self.rfind('/');
  return slash == std::string::npos ? "." : self.substr(0, slash);
}
}  // namespace serverprogram

// The program's exit status. standin names it in messages ("inventor: ..."); module is the file
// beside the program; registerMore (may be empty) registers what else the program serves, such as
// its proxy-stub class, and answers false with a message; it runs before the class is registered.
inline int serveStandinProgram(const char* standin, const char* module, const CLSID& applicationClass,
                               const char* onQuitExport,
                               const std::function<bool(std::string&)>& registerMore) {
  auto fail = [standin](const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", standin, what.c_str());
    return 1;
  };
  if (FAILED(CoInitialize(nullptr))) return fail("COM cannot be initialised");
  const std::string modulePath = serverprogram::programFolder() + "/" + module;
  void* loaded = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!loaded) return fail(std::string("cannot load the stand-in: ") + dlerror());
  const auto classObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(loaded, "DllGetClassObject"));
  const auto onQuit = reinterpret_cast<void (*)(void (*)())>(dlsym(loaded, onQuitExport));
  if (!classObject || !onQuit) return fail("the stand-in lacks its exports");
  IUnknown* factory = nullptr;
  if (FAILED(classObject(applicationClass, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
    return fail("the stand-in has no class object");
  std::string error;
  if (registerMore && !registerMore(error)) return fail(error);
  onQuit(serverprogram::revokeClass);
  if (FAILED(CoRegisterClassObject(applicationClass, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                   &serverprogram::classCookie)))
    return fail("cannot register the application's class for other processes");
  const HRESULT served = QuilComServeLocalServer();
  onQuit(nullptr);
  serverprogram::revokeClass();
  factory->Release();
  CoUninitialize();
  return SUCCEEDED(served) ? 0 : 1;
}

}  // namespace cadauto
