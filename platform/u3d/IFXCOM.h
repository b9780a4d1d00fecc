// Start and release of the U3D SDK. These routines are linked into the calling module; the
// first start loads the core library IFXCore.so from the folder of that module.
#pragma once

#include "IFXGUID.h"

// Loads IFXCore.so beside the calling module and starts it: IFX_OK; a start while the SDK is
// started is counted and answers IFX_W_ALREADY_INITIALIZED. A missing library answers
// IFX_E_CANNOT_LOAD_LIBRARY, a missing entry point IFX_E_CANNOT_FIND_ENTRY.
IFXRESULT IFXCOMInitialize();
// Releases one start; the last unloads the core library (IFX_W_OBJECTS_ALIVE, and the library
// stays, when components are still alive). IFX_E_NOT_INITIALIZED when the SDK is not started.
IFXRESULT IFXCOMUninitialize();
// Unloads the core library when these routines still hold it (after a release that left
// components alive, or while started), stopping it first when it is started; the state is then
// that before the first start. Answers whether it was held. For the unload of the calling module.
bool IFXCOMUnloadCore();
// Creates a component of the class as the interface (one reference the caller releases):
// IFX_E_NOT_INITIALIZED before the start, IFX_E_COMPONENT for an unknown class,
// IFX_E_UNSUPPORTED for an interface the class lacks.
IFXRESULT IFXCreateComponent(IFXREFCID classId, IFXREFIID interfaceId, void** component);
