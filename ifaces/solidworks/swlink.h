// The SolidWorks link's translator plug-in: the one object the library registers with the host's
// format manager under "PSWPlugin". It describes the link's three conversions (a neutral 3D model
// to a SolidWorks document; a SolidWorks part or assembly to the catalog's native check-in) and
// answers every precondition test.
//
// The same sources make one library per SolidWorks release year (swlink2012, ...): the year, and
// the 2007 build's flag, are compile definitions of the deliverable's objects, read through
// swlink::releaseYear and swlink::is2007Build, which tests may set.
//
// Every operation runs on the caller's thread.
#pragma once

#include <cstdint>

#include "QuilCadComm/cadConfig.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/swtools.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorPlugin.h"

namespace swlink {

// The build's SolidWorks release year (2012 in swlink2012).
int32_t releaseYear();
// The year as a decimal text, as the format names, descriptions and the CAD version carry it.
mzComStringC releaseYearText();
// Whether this is the 2007 build (swlink2007), whose steps differ where its Parts say so.
bool is2007Build();
// For tests: the year and the flag that the readings above answer from now on.
void setReleaseYear(int32_t year);
void set2007Build(bool is2007);

// A new description of the plug-in for the current release year (root "DLLIFACE"), owned by the
// caller: INFO with DATE the stamp, then the three io pairs, each output with the batch export
// page.
metaTreePtrT describePlugin(const char* dateStamp);

}  // namespace swlink

class PSWPlugin final : public translatorPluginT<PSWPlugin, mzITranslatorPluginV1> {
 public:
  // Binds the restart counter to "%tavorin_user%/swiface.cfg", section "Batchhost", key
  // "RestartCounter" (written with 0 when missing).
  PSWPlugin();
  ~PSWPlugin() override;

  // A new description whose root the caller receives and releases; the object is not changed. 0.
  [[nodiscard]] unsigned getCaps(metaTreePtrT& outptr) override;
  // ok 1 for any job; the job is not looked at. 0.
  [[nodiscard]] unsigned testPrecondition(metaTreePtrT& inout, int& ok) override;
  // One job: the CAD environment loaded (until it loads once), a running SolidWorks made sure of
  // (restarted in batch mode once the restart counter reaches the job's limit), the job counted,
  // then by INNAME the native check-in of a part or an assembly of this release year or the build
  // of a neutral 3D model (handed to the SolidWorks-side add-in when it runs, else built here).
  // 0 or 1, never another value; the error of any step is caught here and becomes the job's
  // response text.
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;

  // Starts SolidWorks as a local server and runs it: 1, with the application held, its window
  // visible and under the user's control; 0 when it cannot be created. The restart counter is set
  // to 0 first (not in the 2007 build). A failure of the two settings raises _com_error.
  int32_t LaunchSw();
  // 1 when the SolidWorks-side add-in ("zkttools.solidworks" and the year) is among the engine's
  // running objects, which the add-in reference then holds; else 0, the reference empty.
  int32_t VerifyOnlinePluginRunning();

  // For tests: the command table the in-process build uses from now on (the built-in one by
  // default); the table must outlive the plug-in's builds.
  void setBuildCommands(const swBuild3dCommandTableT* commands) { commands_ = commands; }

 private:
  unsigned convert(const mDllIfaceExecuteIOC& options);
  // The held application still answers; else it is let go.
  void probeApplication();
  // In batch mode with the counter at the job's limit: the exit request and the wait for the
  // application to go.
  void restartIfDue(const mDllIfaceExecuteIOC& options);
  // The 2007 build's start and restart: batch mode and restart limit from the global options of
  // "swiface" ("Batch"/"Mode", "Batch"/"RestartCounter", default 10000), a restart check only for
  // a job of INMODE 0; false with the response set when no SolidWorks could be started.
  bool startFor2007(const mDllIfaceExecuteIOC& options);
  unsigned checkIn(const mDllIfaceExecuteIOC& options);
  unsigned build3d(const mDllIfaceExecuteIOC& options);

  // The SolidWorks-side add-in, once found.
  mzComPtrC addIn;
  // 1 once a conversion has loaded the CAD environment.
  int environmentLoaded = 0;
  // The batch mode of the job being converted.
  int batchMode = 0;
  // The running SolidWorks this plug-in started or found; it is let go, not closed.
  swcom::swPtrC<ISwApplication> application;
  // Conversions since SolidWorks was last started.
  QuilCadComm::PersistentCounterC restartCounter;
  const swBuild3dCommandTableT* commands_ = nullptr;
};
