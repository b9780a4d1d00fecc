// An in-process server as the registry names one: its export DllGetClassObject hands out a class
// object whose objects answer "Name" with "served".
#include "cad/automation/automationObject.h"
#include "win32/childProcess.h"
#include "win32/objbase.h"

#define INPROC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int asked = 0;
}  // namespace

INPROC_EXPORT HRESULT DllGetClassObject(REFCLSID, REFIID iid, void** object) {
  ++asked;
  win32::automationFactoryC* factory = win32::automationFactoryC::create([] {
    win32::automationObjectC* made = win32::automationObjectC::create();
    made->addProperty(u"Name", 1, _variant_t("served"));
    return made;
  });
  const HRESULT answer = factory->QueryInterface(iid, object);
  factory->Release();
  return answer;
}

// How often DllGetClassObject was asked in this copy of the module.
INPROC_EXPORT int quilInprocAsked() { return asked; }

// Leaves the child to the watcher as a module's activation of a local server does.
INPROC_EXPORT void quilInprocReapLater(pid_t pid) { win32::reapProgramLater(pid); }
