// The SolidWorks stand-in's program, <installation>/cad/solidworks/solidworks, as the registry's
// LocalServer32 names it: COM starts it with "-Embedding" for a creation with CLSCTX_LOCAL_SERVER.
// It serves the stand-in's module beside it (solidworks.so) to the processes of the run: it
// registers the application's class for them, and the proxy-stub class of the early-bound
// interfaces for itself, and serves their calls on its one thread until its application has quit
// and no client holds an object, until the last client process holding one has gone, or until it
// is killed (MEMBERS.md, "As a program"). The module reads the control file (QUIL_SOLIDWORKS_CONTROL)
// at the first creation and writes the journal when the program ends.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "swProxyStub.h"
#include "win32/objbase.h"

namespace {

// The class of "SldWorks.Application" (the module's, swStandin.cpp).
constexpr CLSID applicationClass{
    0x4E1F2A3B, 0x6C7D, 0x4E8F, {0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07}};

DWORD classCookie = 0;

// Once the application has quit, new creations start another program instead of this one.
void revokeClass() {
  if (classCookie) (void)CoRevokeClassObject(classCookie);
  classCookie = 0;
}

std::string programFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string self(path, static_cast<size_t>(n));
  const size_t slash = self.rfind('/');
  return slash == std::string::npos ? "." : self.substr(0, slash);
}

int fail(const std::string& what) {
  std::fprintf(stderr, "solidworks: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main() {
  if (FAILED(CoInitialize(nullptr))) return fail("COM cannot be initialised");
  const std::string modulePath = programFolder() + "/solidworks.so";
  // Kept loaded until the program ends: its static objects write the journal then.
  void* module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return fail(std::string("cannot load the stand-in: ") + dlerror());
  const auto classObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(module, "DllGetClassObject"));
  const auto onQuit = reinterpret_cast<void (*)(void (*)())>(dlsym(module, "quilSolidWorksOnQuit"));
  if (!classObject || !onQuit) return fail("the stand-in lacks its exports");
  IUnknown* factory = nullptr;
  if (FAILED(classObject(applicationClass, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
    return fail("the stand-in has no class object");

  // The proxies and stubs of the interfaces, for this process.
  DWORD proxyStubCookie = 0;
  if (FAILED(CoRegisterClassObject(swProxyStubClass, &swproxy::factory(), CLSCTX_INPROC_SERVER,
                                   REGCLS_MULTIPLEUSE, &proxyStubCookie)))
    return fail("cannot register the proxy-stub class");
  for (const win32::proxyStubEntryS& entry : swproxy::entries)
    (void)CoRegisterPSClsid(entry.iid, swProxyStubClass);

  onQuit(revokeClass);
  if (FAILED(CoRegisterClassObject(applicationClass, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                   &classCookie)))
    return fail("cannot register the application's class for other processes");
  const HRESULT served = QuilComServeLocalServer();
  onQuit(nullptr);
  revokeClass();
  (void)CoRevokeClassObject(proxyStubCookie);
  factory->Release();
  CoUninitialize();
  return SUCCEEDED(served) ? 0 : 1;
}
