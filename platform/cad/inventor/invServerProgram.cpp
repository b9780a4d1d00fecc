// The Inventor stand-in's program, <installation>/cad/inventor/inventor, as the registry's
// LocalServer32 names it: COM starts it with "-Embedding" for a creation with CLSCTX_LOCAL_SERVER.
// It serves the stand-in's module beside it (inventor.so) to the processes of the run through
// IDispatch, on its one thread, until its application has quit and left the running object table
// and no client holds an object, until the last client process holding one has gone, or until it
// is killed (MEMBERS.md, "As a program"). The module reads the control file (QUIL_INVENTOR_CONTROL)
// at the first creation and writes the journal when the program ends.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "invProxyStub.h"
#include "win32/objbase.h"

namespace {

// The class of "Inventor.Application" (the module's, invStandin.cpp).
constexpr CLSID applicationClass{
    0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18}};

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
  std::fprintf(stderr, "inventor: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main() {
  if (FAILED(CoInitialize(nullptr))) return fail("COM cannot be initialised");
  const std::string modulePath = programFolder() + "/inventor.so";
  // Kept loaded until the program ends: its static objects write the journal then.
  void* module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return fail(std::string("cannot load the stand-in: ") + dlerror());
  const auto classObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(module, "DllGetClassObject"));
  const auto onQuit = reinterpret_cast<void (*)(void (*)())>(dlsym(module, "quilInventorOnQuit"));
  if (!classObject || !onQuit) return fail("the stand-in lacks its exports");
  IUnknown* factory = nullptr;
  if (FAILED(classObject(applicationClass, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
    return fail("the stand-in has no class object");
  // The proxies and stubs of the dispatch interfaces, for this process.
  DWORD proxyStubCookie = 0;
  if (FAILED(CoRegisterClassObject(invProxyStubClass, &invproxy::factory(), CLSCTX_INPROC_SERVER,
                                   REGCLS_MULTIPLEUSE, &proxyStubCookie)))
    return fail("cannot register the proxy-stub class");
  for (const win32::proxyStubEntryS& entry : invproxy::entries)
    (void)CoRegisterPSClsid(entry.iid, invProxyStubClass);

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
