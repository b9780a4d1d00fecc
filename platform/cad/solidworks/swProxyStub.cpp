// solidworksps.so: the proxy-stub class of the SolidWorks stand-in's early-bound interfaces, as
// the installation's registry names it (ProxyStubClsid32 of each interface), for the processes
// that call the stand-in's program.
#include "swProxyStub.h"

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                                            void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, swProxyStubClass)) return CLASS_E_CLASSNOTAVAILABLE;
  return swproxy::factory().QueryInterface(iid, object);
}
