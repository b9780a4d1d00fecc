// The in-process module of the toy counter's proxy-stub class, as its registry entry names it.
#include "toyCounter.h"

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                                            void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, toyCounterProxyStubClass)) return CLASS_E_CLASSNOTAVAILABLE;
  return toy::counterFactory().QueryInterface(iid, object);
}
