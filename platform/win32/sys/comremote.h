// Internal to quilwin32sys.so: objects reached across processes (local servers) and the running
// object table entries other processes see.
#pragma once

#include <string>

#include "win32/objbase.h"

namespace win32::remote {

// Opens this process's endpoint for other processes (once); what the running object table holds
// now is published with it.
HRESULT openEndpoint();
bool endpointOpen();
// A running object table entry of this process, made visible to others while the endpoint is open.
void publishRunning(DWORD cookie, const std::u16string& name);
// A class registered for many clients, found by the activations of other processes.
void publishClass(DWORD cookie, REFCLSID clsid);
// Takes a published entry (running object or class) down.
void unpublishEntry(DWORD cookie);
// The object another process of the run registered under the name: MK_E_UNAVAILABLE when none
// does. Entries of processes that have ended are removed on the way.
HRESULT findRunningElsewhere(const std::u16string& name, IUnknown** object);

}  // namespace win32::remote

// Provided by the running object table (comstate.cpp): this process's own entry under the name,
// and every entry (cookie, name) now registered.
HRESULT quilLocalRunningObject(const std::u16string& name, IUnknown** object);
void quilPublishAllRunning();
