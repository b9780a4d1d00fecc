// The Inventor stand-in's program, <installation>/cad/inventor/inventor, as the registry's
// LocalServer32 names it. It serves the stand-in's module beside it (inventor.so) to the processes
// of the run through IDispatch (MEMBERS.md, "As a program"), with the proxy-stub class of the
// module's dispatch interfaces registered for itself. The module reads the control file
// (QUIL_INVENTOR_CONTROL) at the first creation and writes the journal when the program ends.
#include "cad/automation/autoServerProgram.h"
#include "invProxyStub.h"

namespace {

// The class of "Inventor.Application" (the module's, invStandin.cpp).
constexpr CLSID applicationClass{
    0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18}};

DWORD proxyStubCookie = 0;

bool registerProxyStub(std::string& error) {
  if (FAILED(CoRegisterClassObject(invProxyStubClass, &invproxy::factory(), CLSCTX_INPROC_SERVER,
                                   REGCLS_MULTIPLEUSE, &proxyStubCookie))) {
    error = "cannot register the proxy-stub class";
    return false;
  }
  for (const win32::proxyStubEntryS& entry : invproxy::entries)
    (void)CoRegisterPSClsid(entry.iid, invProxyStubClass);
  return true;
}

}  // namespace

int main() {
  const int status = cadauto::serveStandinProgram("inventor", "inventor.so", applicationClass,
                                                  "quilInventorOnQuit", registerProxyStub);
  if (proxyStubCookie) (void)CoRevokeClassObject(proxyStubCookie);
  return status;
}
