// Starting, quitting and attaching Solid Edge, and the batch restart.
#include "seLaunch.h"

#include "QuilCadSystem/mzThread.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilMetaApi/dlliface/mDllBatchExportPage.h"
#include "solidedge/seApplication.h"
#include "solidedge/seLink.h"
#include "solidedge/seThread.h"
#include "win32/objbase.h"

namespace {

constexpr IID IID_SolidEdgeApplication{
    0xDED89DB0, 0x45B6, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
constexpr const char16_t* programId = u"SolidEdge.Application";

// The application property written true after a start.
constexpr DISPID kStartedFlag = 59;

// The response texts (German source texts, translated in the module's context).
constexpr const char* notStartedText = "Cad System sollte gestartet werden.";
constexpr const char* notQuitText = "Cad System konnte nicht geschlossen werden.";
constexpr const char* notRestartedText = "Cad System konnte nicht gestartet werden.";

// The launch routine: create and run the application, then set its property 59. Failures are not
// reported; the caller looks at the table of running objects afterwards.
unsigned launchRoutine(void*) {
  try {
    (void)selink::initComForThread();
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(programId, &clsid))) return 0;
    IUnknown* made = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&made))) ||
        !made)
      return 0;
    const secomtools::comPtrC<IUnknown> unknown(made);
    if (FAILED(OleRun(made))) return 0;
    void* application = nullptr;
    if (FAILED(made->QueryInterface(IID_SolidEdgeApplication, &application)) || !application) return 0;
    const secomtools::dispPtrT app(static_cast<IDispatch*>(application));
    (void)secomtools::callById(app.get(), kStartedFlag, DISPATCH_PROPERTYPUT, {secomtools::vbool(true)});
  } catch (const _com_error&) {
    // An exception ends the worker; the waiting caller goes on.
  }
  return 0;
}

// The quit routine: the running application's method 40.
unsigned quitRoutine(void*) {
  try {
    (void)selink::initComForThread();
    seAppRefC running;
    (void)getRunningSolidEdge(running);
    if (running.application) secomtools::application::quit(running.application.get());
  } catch (const _com_error&) {
  }
  return 0;
}

// Runs the routine on a worker thread and pumps the engine until it has ended.
void runOnWorker(mzThreadFunction routine) {
  mzThreadC worker;
  if (!worker.start(routine, nullptr)) return;
  while (worker.isRunning2()) (void)mzComProcessEvents(100, 0, 0);
  worker.closeHandle();
}

// Whether a Solid Edge with the application interface is registered as running.
bool solidEdgeRuns() {
  (void)selink::initComForThread();
  seAppRefC running;
  try {
    return static_cast<bool>(getRunningSolidEdge(running).application);
  } catch (const _com_error&) {
    return false;
  }
}

void reattach(seAppRefC& creationData) { (void)getRunningSolidEdge(creationData); }
void reattach(seGenContextC& creationData) { creationData = createForLocal(); }

// The response text of a failed step; the counter starts again. false.
bool refuse(const mDllIfaceExecuteIOC& options, QuilCadComm::PersistentCounterC& restartCounter,
            const char* text) {
  options.setResponseText(mzComStringC::translate(mzComStringC(text), mzComStringC("selink103")));
  restartCounter.setExecutionCounter(0);
  return false;
}

template <class CreationData>
bool prepare(bool batched, CreationData& creationData, const mDllIfaceExecuteIOC& options,
             QuilCadComm::PersistentCounterC& restartCounter) {
  if (!creationData.application) {
    if (!LaunchSE()) return refuse(options, restartCounter, notStartedText);
    reattach(creationData);
    return true;
  }
  if (!batched) return true;
  const int32_t limit = mDllBatchExportPageC::getBatchRestartLimit(options.getCustomData().getOptions());
  if (restartCounter.getExecutionCounter() < limit) return true;
  restartCounter.setExecutionCounter(0);
  if (!quitSE()) return refuse(options, restartCounter, notQuitText);
  if (!LaunchSE()) return refuse(options, restartCounter, notRestartedText);
  reattach(creationData);
  return true;
}

}  // namespace

int LaunchSE() {
  return selink::traced("LaunchSE()", [] {
    runOnWorker(&launchRoutine);
    return mzComCodeTrackFunctionCall(solidEdgeRuns() ? 1 : 0);
  });
}

int quitSE() {
  return selink::traced("quitSE()", [] {
    runOnWorker(&quitRoutine);
    return solidEdgeRuns() ? 0 : 1;
  });
}

seGenContextC createForLocal() {
  return selink::traced("createForLocal()", [] {
    seGenContextC context;
    (void)getRunningSolidEdge(context);
    return context;
  });
}

bool prepareSE(bool batched, seAppRefC& creationData, int, const mDllIfaceExecuteIOC& options,
               QuilCadComm::PersistentCounterC& restartCounter) {
  return selink::traced("prepareSE( batched, creationData, executionCounter, options )",
                        [&] { return prepare(batched, creationData, options, restartCounter); });
}

bool prepareSE(bool batched, seGenContextC& creationData, int, const mDllIfaceExecuteIOC& options,
               QuilCadComm::PersistentCounterC& restartCounter) {
  return selink::traced("prepareSE( batched, creationData, executionCounter, options )",
                        [&] { return prepare(batched, creationData, options, restartCounter); });
}

int VerifyOnlinePluginRunning(mzComPtrC& onlinePlugin) {
  return selink::traced("VerifyOnlinePluginRunning()", [&] {
    const mzComStringC name = mzComStringC("zkttools.solidedge") + mzComStringC::number(103, 10);
    const unsigned status =
        mzComGetActiveDispatch(name.toStdString().c_str(), mzIIDS("mzIDispatch"), 2, onlinePlugin);
    return mzComCodeTrackFunctionCall(status == 0 && onlinePlugin.isValid() ? 1 : 0);
  });
}
