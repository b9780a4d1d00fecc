// What the launcher plug-ins (the Pro/ENGINEER and NX links) share: their operations' trace scope
// that logs the status answered, and the load of the CAD environment that each conversion tries
// until it once succeeds.
#pragma once

#include <atomic>
#include <cstdint>

#include "QuilCadComm/environment.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"

// The body's status, inside a trace scope with the signature text while tracing is on; the scope
// also logs the status answered and an exception passing through, which goes on.
template <class Body>
unsigned launcherTraced(const char* signature, Body&& body,
                        mzSourceLocation where = mzSourceLocation::current()) {
  return mzComTraceOperation(
      signature,
      [&] {
        const unsigned status = body();
        (void)traceReturnInt(static_cast<int32_t>(status), where);
        return status;
      },
      where);
}

// Loads the CAD environment for the CAD-interface name (no application object, the version
// "9.0.3 Build 102381") unless loaded is already true; loaded takes the result, so only a failed
// load is tried again. Conversions on several threads may each load it while it is still false.
// Whether the environment is loaded.
inline bool loadLauncherEnvironment(std::atomic<bool>& loaded, const char* cadInterfaceName) {
  if (loaded.load(std::memory_order_acquire)) return true;
  mzComStringC version;
  QuilCadComm::formatVersionString(version, 9, 0, 3, 102381);
  if (!QuilCadComm::loadEnvironment(mzComPtrC(), cadInterfaceName, version)) return false;
  loaded.store(true, std::memory_order_release);
  return true;
}
