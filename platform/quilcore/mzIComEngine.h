// The component engine of the core library. A library reaches it through the export
// mzComGetEngineRemote and keeps one reference in its own cache (mzComGetEngine).
//
// Every operation answers an unsigned status, 0 for success. Any thread may call them.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

struct mzComServerStateListS;

class mzIComEngine : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComEngine"};
    return id;
  }

  // Runs the calls other threads have posted to the calling thread: waits up to timeoutMs for
  // the first one, then runs every call queued at that moment. Callers pass (100, 0, 0).
  [[nodiscard]] virtual unsigned processEvents(uint32_t timeoutMs, uintptr_t value1, uintptr_t value2) = 0;
  // Explicit start of a period of engine use by the library whose cache is given.
  [[nodiscard]] virtual unsigned initialize(mzIComEngine** cachedEngine, uint32_t mode) = 0;
  [[nodiscard]] virtual unsigned uninitialize(mzIComEngine** cachedEngine) = 0;
  // The engine keeps the library's listener list (by address, until detachModule) and runs its
  // server-init broadcast when it is up (at once when it already runs), server done when it stops.
  [[nodiscard]] virtual unsigned attachModule(mzComServerStateListS* list) = 0;
  // Runs server done on the list when it is still running, and forgets it.
  [[nodiscard]] virtual unsigned detachModule(mzComServerStateListS* list) = 0;
  // The host's framework object into out; 1 with out empty when the host offers none.
  [[nodiscard]] virtual unsigned getFramework(mzComPtrC& framework) = 0;
};

// The export mzComGetEngineRemote: fills the empty pointer with the engine (one reference for the
// caller) and answers 0; anything else means that there is no engine.
using mzComGetEngineRemoteF = unsigned (*)(mzComPtrT<mzIComEngine>* engine);
