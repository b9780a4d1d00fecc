// Internal: the core library the host runs on, as its exports give it (platform/quilcore): the
// engine and the string, variant and variant array services that every value and object of the
// host goes through. The host binds the core library it loaded from its installation tree once;
// the binding is process-wide and stays, as the core library stays loaded, until the process ends.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIDispatch.h"
#include "hostPtr.h"
#include "quilcore/mzIComEngine.h"
#include "quilcore/mzIStringService.h"
#include "quilcore/mzIVariantArrayService.h"
#include "quilcore/mzIVariantService.h"

struct hostCoreS {
  void* library = nullptr;
  // One reference, kept.
  mzIComEngine* engine = nullptr;
  // Null when the core library lacks the service's export.
  mzIStringService* strings = nullptr;
  mzIVariantService* variants = nullptr;
  mzIVariantArrayService* lists = nullptr;
};

// Binds the loaded core library (a handle of dlopen) and its engine. The first binding stays:
// a later one, of the same library as it always is, changes nothing.
void hostBindCore(void* library, mzIComEngine* engine);
// The bound core library; all null before the binding.
const hostCoreS& hostCore();

// Runs the calls other threads have posted to the calling thread, waiting up to timeoutMs for the
// first; 1 without an engine.
unsigned hostProcessEvents(uint32_t timeoutMs);
// The running object of that name as mzIDispatch, as the engine's table of running objects gives
// it; empty when there is none or it lacks the interface.
mzComPtrT<mzIDispatch> hostActiveDispatch(const char* name);
