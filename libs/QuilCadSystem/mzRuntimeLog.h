// Message entries of the runtime. The log service is reached by the component layer, which the
// runtime does not call: the runtime writes through one hook that the component layer installs
// (mzComLog.cpp). Without the hook an entry is dropped, as the built-in log service drops it.
#pragma once

#include <cstdint>

// Writes one message entry, as mzLogMessage does.
using mzRuntimeLogMessageF = void (*)(const char* file, int32_t line, const char* text);

// Installs the hook; null removes it. Any thread.
void mzRuntimeLogSetMessageHook(mzRuntimeLogMessageF hook);

// A message entry through the hook, or nothing without one. Any thread.
void mzRuntimeLogMessage(const char* file, int32_t line, const char* text);
