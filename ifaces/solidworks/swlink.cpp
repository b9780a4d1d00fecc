// The SolidWorks plug-in: its description, and the conversion jobs with the start and batch restart
// of SolidWorks they share.
#include "swlink.h"

#include "QuilCadComm/environment.h"
#include "QuilCadComm/userMessages.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadSystem/cad/mzTempFolder.h"
#include "QuilCadWin/comInitializer.h"
#include "QuilCadWin/comWindows.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzComLastError.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilMetaApi/dlliface/mDllBatchExportPage.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "myAppProxy.h"
#include "solidworks/natCheckin.h"
#include "solidworks/swDocuments.h"
#include "translator/cadJobSupport.h"
#include "translator/launcherSupport.h"
#include "win32/comutil.h"

namespace {

constexpr const char* cadInterface = "swiface";
constexpr const char16_t* applicationProgId = u"SldWorks.Application";
// The 2007 restart's wait for SolidWorks to exit: 60 looks, a wait of 1000 ms between two.
constexpr int waitPasses = 60;
constexpr uint32_t waitMs = 1000;
// The response of a failed job: the text translated in the module's context.
unsigned failed(const mDllIfaceExecuteIOC& options, const char* text) {
  options.setResponseText(QuilCadComm::translateModuleText(text));
  return 1;
}

// The running SolidWorks of the class registered for "SldWorks.Application", or null.
ISwApplication* runningApplication() {
  return static_cast<ISwApplication*>(QuilCadWin::runningObjectOf(applicationProgId, ISwApplication::iid));
}

// A global option's value converted to an integer: a number as it is, a text as the number it
// spells (0 when it spells none).
int32_t optionNumber(const mzComVariantC& value) {
  bool ok = false;
  const int32_t spelled = value.toString().toInt(&ok);
  return ok ? spelled : value.toInt();
}

// The file a job with a file as input (INMODE 0, INPUTDATA naming a FILE) names, else empty.
mzComStringC inputFileOf(const mDllIfaceExecuteIOC& options) {
  if (options.getInMode() != 0) return {};
  return mDllIfaceFileNameC(options.getInputData(), false).getName();
}

// The job's neutral model: the tree read from its input file, or INPUTDATA itself.
m3dDocumentC jobModel(const mDllIfaceExecuteIOC& options) {
  const mzComStringC fileName = inputFileOf(options);
  if (fileName.isEmpty()) return m3dDocumentC(options.getInputData(), false);
  m3dDocumentC document;
  document.ovrThis(metaObjectC::createFromFile(fileName, false, 1).getThis(), true);
  return document;
}

}  // namespace

PSWPlugin::PSWPlugin()
    : restartCounter(mzComStringC("%tavorin_user%/swiface.cfg"), mzComStringC("Batchhost"),
                     mzComStringC("RestartCounter"), 0),
      commands_(&swBuild3dCommands()) {}

PSWPlugin::~PSWPlugin() = default;

unsigned PSWPlugin::getCaps(metaTreePtrT& outptr) {
  // The compiler's build date and time; with SOURCE_DATE_EPOCH set, that moment's (reproducible
  // builds).
  outptr = swlink::describePlugin(__DATE__ ":" __TIME__);
  return 0;
}

unsigned PSWPlugin::testPrecondition(metaTreePtrT&, int& ok) {
  ok = 1;
  return 0;
}

unsigned PSWPlugin::convertMetaTree(const metaTreePtrT& opts, const mzComPtrT<mzITranslatorProgress>&) {
  return mzComTraceOperation("convertMetaTree(opts,callback)", [&]() -> unsigned {
    const mDllIfaceExecuteIOC options(opts, false);
    mzLogMessage("");
    // No error crosses the plug-in interface into the host: each becomes the job's response.
    return runJobCatchingErrors<swlink::errorC>(
        options, [&] { return convert(options); },
        [] { return QuilCadComm::translateModuleText("Beim Erzeugen ist ein Fehler aufgetreten."); });
  });
}

unsigned PSWPlugin::convert(const mDllIfaceExecuteIOC& options) {
  if (!environmentLoaded) {
    environmentLoaded =
        loadEnvironmentWithProxy<myAppProxy>(cadInterface, swlink::is2007Build() ? 101256 : 102381) ? 1 : 0;
    if (!environmentLoaded) return failed(options, "Cad-Umgebung defekt!");
  }
  (void)QuilCadWin::comThreadInit();
  if (swlink::is2007Build()) {
    if (!startFor2007(options)) return 1;
  } else {
    batchMode = mDllBatchExportPageC::getBatchMode(options.getCustomData().getOptions());
    probeApplication();
    restartIfDue(options);
    if (!application) {
      mzLogMessage("SW restart");
      if (!LaunchSw()) return failed(options, "Cad System sollte gestartet werden.");
    }
    restartCounter.incrementExecutionCounter();
  }
  mzLogMessage("");
  const mzComStringC inName = options.getInName();
  const mzComStringC year = swlink::releaseYearText();
  if (inName == mzComStringC("NATSOLIDWORKSPART") + year || inName == mzComStringC("NATSOLIDWORKSASM") + year)
    return checkIn(options);
  if (inName == mzComStringC("META3DV2")) return build3d(options);
  return 1;
}

void PSWPlugin::probeApplication() {
  if (!application) return;
  VARIANT_BOOL visible = VARIANT_FALSE;
  // Only whether the read succeeds counts: a SolidWorks that has gone answers an error.
  if (FAILED(application->GetVisible(&visible))) application.reset();
}

void PSWPlugin::restartIfDue(const mDllIfaceExecuteIOC& options) {
  if (!application || batchMode == 0) return;
  const int32_t limit = mDllBatchExportPageC::getBatchRestartLimit(options.getCustomData().getOptions());
  if (restartCounter.getExecutionCounter() < limit) return;
  swcom::call(application, &ISwApplication::ExitApp);
  application.reset();
  swcom::swPtrC<ISwApplication> stillRunning;
  (void)waitForApplicationToQuit([&] {
    stillRunning.reset(runningApplication());
    return static_cast<bool>(stillRunning);
  });
  // One that has not gone serves this job.
  application = stillRunning;
}

bool PSWPlugin::startFor2007(const mDllIfaceExecuteIOC& options) {
  const auto global = QuilCadComm::getGlobalOptions(mzComStringC(cadInterface));
  batchMode = optionNumber(
      QuilCadComm::getGlobalOption(global, mzComStringC("Batch"), mzComStringC("Mode"), mzComVariantC()));
  if (application) {
    VARIANT_BOOL visible = VARIANT_FALSE;
    // A SolidWorks that has gone is started again at once.
    if (FAILED(application->GetVisible(&visible))) {
      application.reset();
      restartCounter.setExecutionCounter(0);
      (void)LaunchSw();
    }
  }
  // A job that is no file conversion never restarts SolidWorks; it only needs one.
  if (options.getInMode() != 0) {
    if (application || LaunchSw()) return true;
    (void)failed(options, "Cad System sollte gestartet werden.");
    return false;
  }
  if (!application) {
    if (LaunchSw()) return true;
    restartCounter.setExecutionCounter(0);
    (void)failed(options, "Cad System sollte gestartet werden.");
    return false;
  }
  const int32_t limit = optionNumber(QuilCadComm::getGlobalOption(
      global, mzComStringC("Batch"), mzComStringC("RestartCounter"), mzComVariantC("10000")));
  if (restartCounter.getExecutionCounter() < limit) return true;
  // The limit is reached, whatever the batch mode: SolidWorks is asked to exit, awaited (60 looks,
  // a wait between two) and started again.
  restartCounter.setExecutionCounter(0);
  swcom::call(application, &ISwApplication::ExitApp);
  application.reset();
  for (int look = 1; look <= waitPasses; ++look) {
    application.reset(runningApplication());
    if (!application || look == waitPasses) break;
    (void)mzComProcessEvents(waitMs, 0, 0);
  }
  (void)LaunchSw();
  return true;
}

int32_t PSWPlugin::LaunchSw() {
  return mzComTraceOperation("LaunchSw()", [&]() -> int32_t {
    CLSID clsid{};
    const HRESULT found = CLSIDFromProgID(applicationProgId, &clsid);
    // The 2007 build resets the counter where its restart decides, not at each start.
    if (!swlink::is2007Build()) restartCounter.setExecutionCounter(0);
    application.reset();
    if (FAILED(found)) return 0;
    IUnknown* created = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&created))) ||
        !created)
      return 0;
    ISwApplication* asked = nullptr;
    const bool running =
        SUCCEEDED(OleRun(created)) &&
        SUCCEEDED(created->QueryInterface(ISwApplication::iid, reinterpret_cast<void**>(&asked)));
    created->Release();
    if (!running || !asked) return 0;
    application.reset(asked);
    swcom::call(application, &ISwApplication::SetVisible, VARIANT_TRUE);
    swcom::call(application, &ISwApplication::SetUserControl, VARIANT_TRUE);
    return 1;
  });
}

int32_t PSWPlugin::VerifyOnlinePluginRunning() {
  return mzComTraceOperation("VerifyOnlinePluginRunning()", [&]() -> int32_t {
    const mzComStringC name = mzComStringC("zkttools.solidworks") + swlink::releaseYearText();
    addIn = mzComPtrC();
    const unsigned status = mzComGetActiveDispatch(name.toStdString().c_str(), mzIDispatch::iid(), 2, addIn);
    return status == 0 && addIn.isValid() ? 1 : 0;
  });
}

unsigned PSWPlugin::checkIn(const mDllIfaceExecuteIOC& options) {
  // Without SolidWorks (a start that failed in a restart) there is nothing to check in from.
  if (!application) return failed(options, "Cad System sollte gestartet werden.");
  const mzComStringC fileName =
      mzComPathC(mDllIfaceFileNameC(options.getInputData(), false).getName()).native();
  // A document the user had open before the job stays open afterwards, with whatever is unsaved.
  const bool openBefore = isDocumentOpen(application.get(), fileName) != 0;
  swcom::swPtrC<ISwModelDoc> document;
  Cquilswxaddin::openDocument(document, application, fileName);
  if (!document) {
    options.setResponseText(QuilCadComm::translateModuleText("Datei kann nicht geladen werden :") + fileName);
    return 1;
  }
  const mzComStringC key =
      QuilCadComm::getGlobalOption(QuilCadComm::getGlobalOptions(mzComStringC(cadInterface)),
                                   mzComStringC("INTERFACE"), mzComStringC("NativeCheckinKey"),
                                   mzComVariantC("SolidWorks"))
          .toString();
  pShellHeaderC description;
  {
    swCheckinC checkin(application.get(), key, swCheckinC::previewStl);
    description = checkin.start(document.get(), mzComStringC());
  }
  (void)QuilCadXchg::postProcessNativeCheckin(description.getThis(), mzComStringC(cadInterface));
  options.setOutputData(description.getThis(), 1);
  BSTR path = nullptr;
  swcom::call(document, &ISwModelDoc::GetPathName, &path);
  const _bstr_t pathName(path, false);
  document.reset();
  if (!openBefore) swcom::call(application, &ISwApplication::CloseDocument, pathName.GetBSTR());
  // The 2007 build counts successful check-ins only.
  if (swlink::is2007Build()) restartCounter.incrementExecutionCounter();
  return 0;
}

unsigned PSWPlugin::build3d(const mDllIfaceExecuteIOC& options) {
  const m3dDocumentC model = jobModel(options);
  if (!model.isValidObj()) {
    // A file that does not read as a tree is answered with the reason; INPUTDATA without a model
    // is not.
    if (!inputFileOf(options).isEmpty())
      return failed(options,
                    "Fehlerhaftes Dokument wurde \xfc"
                    "bergeben");
    return 1;
  }
  if (!application) return failed(options, "Cad System sollte gestartet werden.");
  const mzComStringC target = options.getOutputLocation();
  if (VerifyOnlinePluginRunning()) {
    // The tree goes to the add-in as "meta.psx" in a folder of this job's own, which goes when the
    // call has returned: no other job or user meets the file.
    const mzTempFolderC folder(Resolve(mzComStringC("%temp%")), mzComStringC("swJob"));
    const mzComStringC metaFile = writeJobMetaFile(folder.path(), options.getInputData());
    if (metaFile.isEmpty()) return failed(options, "Metafile konnte nicht geschrieben werden");
    int32_t answer = 0;
    if (mzIDispatchC::callInt(mzIDispatchC(addIn), mzComStringC("ConvertFile"), mzDispatchMethod,
                              mzComArguments(metaFile, target, int32_t{batchMode}), answer) != 0)
      throw swlink::errorC(lastErrorDescriptions());
    return answer != 0 ? 0 : 1;
  }
  setPoolPathOfDocuments(model.getThis(), target);
  creation3dS context(application.get());
  if (createSWDocument(model.getThis(), context, *commands_) == 0) {
    options.setResponseText(context.errorText);
    return 1;
  }
  // Outside batch mode the user sees the result: the last document the build produced.
  const uint32_t produced = context.producedPaths.count();
  if (batchMode == 0 && produced > 0) {
    swcom::swPtrC<ISwModelDoc> shown;
    Cquilswxaddin::openDocument(shown, application, context.producedPaths[produced - 1]);
  }
  return 0;
}
