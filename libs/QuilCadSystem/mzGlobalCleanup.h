// The module-wide list of cleanup callbacks with priorities. It replaces static destructors for
// the base library's module-wide objects and runs when the module is unloaded or the process
// ends, from the highest priority to the lowest: module map (0), engine release (-30000), core
// loader (-100000), environment store (-1000001).
#pragma once

#include <cstdint>

// The answer is not used.
using mzGlobalCleanupCallback = bool (*)();

struct mzGlobalCleanupEntry {
  int32_t priority;
  mzGlobalCleanupCallback callback;
};

// Adds a callback. The first registration of a module binds the final run to the module's unload.
// A registration made while or after the final run goes into a new list that is not run.
void mzRegisterGlobalCleanup(mzGlobalCleanupCallback callback, int32_t priority);
// The runners go on after a callback that throws: the exception is logged as a fault of the
// module (mzRuntimeLog.h) and the next callback runs.
//
// Runs and removes the callbacks that lie in the same module as the address, higher priority first.
void mzRunGlobalCleanupFor(const void* address);
// Runs every callback, higher priority first, and frees the list.
void mzRunGlobalCleanupAll();
