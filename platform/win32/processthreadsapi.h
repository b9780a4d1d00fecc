// The ids of the calling process and thread, declared on their own so that headers which need
// only them (the component contracts) do not take in the rest of the stand-in's declarations.
// Defined in winbase.cpp; thread ids are the kernel's thread ids (gettid).
#pragma once

#include <cstdint>

using DWORD = uint32_t;

DWORD GetCurrentProcessId();
// Safe to call from a signal handler.
DWORD GetCurrentThreadId();
