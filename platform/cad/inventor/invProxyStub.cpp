// inventorps.so: the proxy-stub class of the Inventor stand-in's dispatch interfaces, as the
// installation's registry names it (ProxyStubClsid32 of each), for the processes that call the
// stand-in's program.
#include "invProxyStub.h"

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                                            void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, invProxyStubClass)) return CLASS_E_CLASSNOTAVAILABLE;
  return invproxy::factory().QueryInterface(iid, object);
}
