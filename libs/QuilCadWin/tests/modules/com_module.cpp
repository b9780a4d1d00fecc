// A plug-in module that publishes an automation object in the running object table and a class
// object for it, and looks both up, through the Windows stand-in's COM calls.
#include "cad/automation/automationObject.h"
#include "win32/objbase.h"

#define COM_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr CLSID sharedClass{0x51C0FFEE, 0x1234, 0x5678, {0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x02, 0x03, 0x04}};

win32::automationFactoryC* factory = nullptr;
win32::automationObjectC* published = nullptr;
DWORD runningCookie = 0;
DWORD classCookie = 0;

}  // namespace

COM_MODULE_EXPORT HRESULT quilComModulePublish() {
  CoInitialize(nullptr);
  published = win32::automationObjectC::create();
  const HRESULT running = RegisterActiveObject(published, sharedClass, ACTIVEOBJECT_STRONG, &runningCookie);
  factory = win32::automationFactoryC::create([] { return win32::automationObjectC::create(); });
  const HRESULT registered =
      CoRegisterClassObject(sharedClass, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &classCookie);
  return FAILED(running) ? running : registered;
}

// The running object found for the class (with a reference for the caller), or null, and whether
// an object of the class can be created.
COM_MODULE_EXPORT IUnknown* quilComModuleFind(HRESULT* created) {
  CoInitialize(nullptr);
  IUnknown* running = nullptr;
  GetActiveObject(sharedClass, nullptr, &running);
  IDispatch* object = nullptr;
  *created =
      CoCreateInstance(sharedClass, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&object));
  if (object) object->Release();
  CoUninitialize();
  return running;
}

COM_MODULE_EXPORT void quilComModuleRevoke() {
  RevokeActiveObject(runningCookie, nullptr);
  CoRevokeClassObject(classCookie);
  if (published) published->Release();
  if (factory) factory->Release();
  published = nullptr;
  factory = nullptr;
  CoUninitialize();
}
