// What the launcher plug-ins (the Pro/ENGINEER and NX links) share: their operations' trace scope
// that logs the status answered, the load of the CAD environment that each conversion tries until
// it once succeeds, the output folder set into every document of a neutral 3D model, and the run
// of a generator program through the host's "WScript.Shell".
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "QuilCadComm/environment.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/metaObjValue.h"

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

// The generators save each document's native file into the folder of its creation-option setting
// "PoolPath": that setting's value (created when missing) becomes folder in the model's root and
// in every member document below it (m3dDocumentC::collectDocuments).
inline void setPoolPathOfDocuments(metaTreePtrT model, const mzComStringC& folder) {
  const m3dNodeListT documents = m3dDocumentC(model, false).collectDocuments();
  for (uint32_t k = 0; k < documents.count(); ++k) {
    const mDocumentCreationOptionSettingC poolPath =
        mDocumentC(documents[k], false).getCreationOptions().getSetting(mzComStringC("PoolPath"), 1);
    metaObjStrC(poolPath.getSafeAttr(mzComStringC("VAL")), false).set(folder);
  }
}

// A generator's command: the argument list the program gets, the program first, and the command
// line as a user would type it, which only goes to the log.
struct launcherCommandS {
  std::vector<mzComStringC> arguments;
  mzComStringC commandLine;
};

// How a generator run ended: the status of the "Run" call (0 when the program was started and
// waited for; otherwise the call's exception is in the calling thread's last error) and the
// program's exit code (0 when the call failed).
struct launcherRunS {
  int32_t status = 1;
  int32_t exitCode = 0;
  // The generators' success: the call went through and the program ended with exit code 1.
  bool succeeded() const { return status == 0 && exitCode == 1; }
};

// Writes the command line to the log (as logged from where), then starts the program through a
// new "WScript.Shell" of the engine and waits for its end: "Run" gets the argument list as an
// array, the window style 0 (hidden) and the wait flag 1. No shell reads the list, so a blank or
// a quote in an argument can neither split it nor add another. Without the shell the call goes
// to an empty object and fails with "Invoke" / "Call on NULL object" in the last error.
inline launcherRunS runLauncherCommand(const launcherCommandS& command,
                                       mzSourceLocation where = mzSourceLocation::current()) {
  mzLogMessage(command.commandLine, where);
  const mzIDispatchC shell = mzIDispatchC::createObject("WScript.Shell");
  mzComVariantArrayC list;
  for (const mzComStringC& argument : command.arguments) list.append(mzComVariantC(argument));
  mzComVariantC program;
  program = list;
  mzComVariantC exitCode;
  launcherRunS run;
  run.status = callDispatchI(shell, mzComStringC("Run"), mzDispatchMethod,
                             mzComArguments(program, int32_t{0}, int32_t{1}), &exitCode, nullptr);
  if (run.status == 0) run.exitCode = exitCode.toInt();
  return run;
}
