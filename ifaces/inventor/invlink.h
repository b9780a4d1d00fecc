// The Inventor link's translator plug-in: the one object the library registers with the host's
// format manager under "PInvPlugin". It describes the four format pairs of the link (neutral 3D
// models to Inventor documents, Inventor parts and assemblies to the catalog's native check-in)
// and answers every precondition test. Its conversion starts Inventor in batch mode when none runs
// and restarts it after the job's number of conversions.
//
// Every operation runs on the caller's thread.
#pragma once

#include <cstdint>

#include "QuilCadComm/cadConfig.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "inventor/build3d.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorPlugin.h"

class PInvPlugin final : public translatorPluginT<PInvPlugin, mzITranslatorPluginV1> {
 public:
  // Binds the restart counter to "%tavorin_user%/inviface.cfg"; nothing else.
  PInvPlugin();
  ~PInvPlugin() override;

  // A new description (4 io pairs, each output with its own batch export page) whose root the
  // caller receives and releases. 0.
  [[nodiscard]] unsigned getCaps(metaTreePtrT& outptr) override;
  // ok 1 for any job; the job is not looked at. 0.
  [[nodiscard]] unsigned testPrecondition(metaTreePtrT& inout, int& ok) override;
  // One job: the CAD environment loaded (until it loads once), the running Inventor attached (in
  // batch mode started when none runs, and restarted once the restart counter reaches the job's
  // limit), the job counted, then by INNAME the native check-in of a part or an assembly of this
  // release year or the build of a neutral 3D model (handed to the Inventor-side add-in when it
  // runs, else built here). 0 or 1; the error of any step is caught here and becomes the job's
  // response text.
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;

  // Starts Inventor as a local server, runs it and makes it visible: 1 once it answers ready (at
  // most 60 polls, the engine's events processed and the add-in looked up between two), else 0.
  // The restart counter is set to 0 first; the application is not held.
  int32_t LaunchInv();
  // 1 when the Inventor-side add-in ("zkttools.adeskinv" and the year) is among the engine's
  // running objects, which the add-in reference then holds; else 0, the reference empty.
  int32_t VerifyOnlinePluginRunning();

  // For tests: the command table the in-process build uses from now on (the driver's by
  // default); the table must outlive the plug-in's builds.
  void setBuildCommands(const invCommandTableT* commands) { commands_ = commands; }

 private:
  unsigned convert(const mDllIfaceExecuteIOC& options);
  // In batch mode: Inventor started when none runs, or restarted when the counter has reached
  // the job's limit.
  void startPhase(const mDllIfaceExecuteIOC& options, creation3dS& context);
  unsigned checkIn(const mDllIfaceExecuteIOC& options, const creation3dS& context);
  unsigned build3d(const mDllIfaceExecuteIOC& options, creation3dS& context);
  unsigned convertOnline(const mDllIfaceExecuteIOC& options);

  // The Inventor-side online add-in's dispatch interface, once found.
  mzComPtrC onlineAddIn;
  // 1 once a conversion has loaded the CAD environment (the conversion sets it).
  int32_t environmentLoaded = 0;
  // Batch mode of the job being converted (the conversion sets it).
  int32_t batchMode = 0;
  // Conversions since the last Inventor restart, across processes.
  QuilCadComm::PersistentCounterC restartCounter;
  const invCommandTableT* commands_ = nullptr;
};
