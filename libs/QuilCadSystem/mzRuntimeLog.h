// Message entries of the runtime. The log service is reached by the component layer, which the
// runtime does not call: the runtime writes through one hook that the component layer installs
// (mzComLog.cpp). Without the hook an entry is dropped, as the built-in log service drops it.
//
// Faults: an exception that the module's code stops where it would leave the module for its
// loader or its host (a registration object's constructor, a listener call, a cleanup callback,
// the unload). Each is logged with the module's name through a second hook, so that the module
// goes on and its host can tell that it failed.
#pragma once

#include <cstdint>
#include <string>

#include "QuilCadSystem/mzSourceLocation.h"

// Writes one message entry, as mzLogMessage does.
using mzRuntimeLogMessageF = void (*)(const char* file, int32_t line, const char* text);

// Installs the hook; null removes it. Any thread.
void mzRuntimeLogSetMessageHook(mzRuntimeLogMessageF hook);

// A message entry through the hook, or nothing without one. Any thread.
void mzRuntimeLogMessage(const char* file, int32_t line, const char* text);

// Logs the exception being handled as a fault at the place where (what names the code it left).
using mzRuntimeLogFaultF = void (*)(const mzSourceLocation& where, const char* what);

// Installs the fault hook; null removes it. Any thread.
void mzRuntimeLogSetFaultHook(mzRuntimeLogFaultF hook);

// Call inside the catch handler of the fault; never throws. what: the code the exception left,
// "a cleanup callback". Through the hook; without one, mzRuntimeFaultText goes to standard error.
void mzRuntimeLogFault(const char* what, mzSourceLocation where = mzSourceLocation::current()) noexcept;

// "<module>: <what> failed with an exception: <description>", the description of the exception
// being handled (its what() text).
std::string mzRuntimeFaultText(const char* what);
