/*
 * Turns Inventor files into meta trees and meta trees into Inventor files, driving Inventor
 * through COM or passing the job to an add-in found through the engine. A job enters at
 * convertMetaTree; convert loads the environment, lets the start phase replace or launch Inventor
 * in batch mode, and picks check-in or build by the input name. The start phase and the later
 * steps read batchMode, so it is set first, and the online conversion uses the add-in that the
 * last verification stored. The job methods return 0 for success, while LaunchInv and
 * VerifyOnlinePluginRunning return 1 for it.
 */
#include "invlink.h"

#include <optional>

#include "QuilCadComm/environment.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadSystem/cad/mzTempFolder.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilMetaApi/dlliface/mDllBatchExportPage.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "inventor/invRelease.h"
#include "inventor/invthread.h"
#include "inventor/invtools.h"
#include "inventor/natCheckin.h"
#include "myAppProxy.h"
#include "translator/cadJobSupport.h"
#include "translator/launcherSupport.h"
#include "translator/translatorIoPairs.h"

namespace {

// The four io pairs, each input's DESC right after its NAME; the release year ends the names and
// descriptions the rows mark.
// clang-format off
constexpr translatorIoPairS ioPairs[] = {
    {"META3DV2", false, "ps3", 0, nullptr, "AdeskInventor_3D_", true, "Autodesk Inventor ", true, nullptr, nullptr, 1, false},
    {"META3DV2", false, nullptr, -1, nullptr, "AdeskInventor_3D_", true, "Autodesk Inventor ", true, "3DNATIVE", "exportinvtor.bmp", 1, false},
    {"NATINVENTORPART", true, "ipt", 0, "Inventor ", "METANATIVE", false, "NATIVE Checkin Format", false, nullptr, nullptr, 2, false, true},
    {"NATINVENTORASM", true, "iam", 0, "Inventor ", "METANATIVE", false, "NATIVE Checkin Format", false, nullptr, nullptr, 2, false, true},
};
// clang-format on

namespace ids = invcomtools;

// Names this interface both when the environment is loaded and when a check-in is post-processed.
constexpr const char* cadInterface = "inviface";
// The readiness polls of a start: at most this many, each but the last followed by a wait of the
// engine's events.
constexpr int readyPolls = 60;
// 60 polls have at most 59 waits between them, so a start that never gets ready is given up after
// about a minute if each wait runs its full length.
constexpr uint32_t waitMs = 1000;

// Takes the variant by value because ChangeType converts it in place; a value that cannot become a
// boolean raises _com_error. VARIANT_TRUE is -1, hence the comparison with VARIANT_FALSE instead
// of 1.
bool booleanOf(_variant_t value) {
  value.ChangeType(VT_BOOL);
  return value.boolVal != VARIANT_FALSE;
}

// Looks the application up anew at each call, which lets startPhase hand it to the wait for
// Inventor's end as the condition to watch.
bool inventorRuns() { return static_cast<bool>(ids::runningApplication(ids::progId, ids::IID_Application)); }

// Whether a document of that full file name is open in Inventor (names compared normalised).
bool isOpenInInventor(IDispatch* application, const mzComStringC& fileName) {
  const ids::dispPtrT documents = ids::getObject(application, ids::application::documents);
  const mzComStringC wanted = mzComPathC(fileName).normalized().native();
  // The collection counts from 1 and its size is read again on each pass.
  for (int32_t position = 1; position <= ids::collection::countOf(documents.get()); ++position) {
    const ids::dispPtrT document = ids::collection::itemOf(documents.get(), position);
    const mzComStringC name = QuilCadWin::text(ids::getText(document.get(), ids::document::fullFileName));
    // A document without a file name is passed over before its name is normalised, so it cannot
    // match.
    if (!name.isEmpty() && mzComPathC(name).normalized().native() == wanted) return true;
  }
  return false;
}

// The application's silent operation switched on for the scope's life (when asked) and given its
// earlier value again at the end, whichever way the scope is left.
class silentOperationScopeC {
 public:
  silentOperationScopeC(IDispatch* application, bool switchOn) {
    // application_ stays empty here, which tells the destructor that there is nothing to restore.
    if (!switchOn) return;
    // Read before the switch below overwrites it.
    previous_ = booleanOf(ids::getProperty(application, ids::application::silentOperation));
    application_ = ids::referenceTo(application);
    ids::putProperty(application, ids::application::silentOperation, ids::vbool(true));
  }
  ~silentOperationScopeC() {
    if (!application_) return;
    // A destructor must not let an exception out: it would end the process, also when the scope is
    // being left because of another exception. A failed restore is therefore only logged.
    try {
      ids::putProperty(application_.get(), ids::application::silentOperation, ids::vbool(previous_));
    } catch (const _com_error&) {
      mzLogMessage("silent operation not restored");
    }
  }
  // A copy would write the earlier value back a second time.
  silentOperationScopeC(const silentOperationScopeC&) = delete;
  silentOperationScopeC& operator=(const silentOperationScopeC&) = delete;

 private:
  ids::dispPtrT application_;
  // Means something only while application_ is set.
  bool previous_ = false;
};

// The document of the file opened visible in Inventor; empty when Inventor gives none or refuses
// the file.
ids::dispPtrT openVisible(IDispatch* application, const mzComStringC& fileName) {
  // Outside the try block on purpose of scope: an error in reaching the collection goes on to the
  // caller, and only a refused file becomes an empty result.
  const ids::dispPtrT documents = ids::getObject(application, ids::application::documents);
  try {
    return ids::callMethod(documents.get(), ids::documents::open,
                           {_variant_t(fileName.toBSTR()), ids::vbool(true)});
  } catch (const _com_error&) {
    return {};
  }
}

}  // namespace

// commands_ keeps the address of what invCommands() returns, so that object has to outlive the
// plug-in.
PInvPlugin::PInvPlugin()
    : restartCounter(mzComStringC("%tavorin_user%/inviface.cfg"), mzComStringC("Batchhost"),
                     mzComStringC("RestartCounter"), 0),
      commands_(&invCommands()) {}

PInvPlugin::~PInvPlugin() = default;

unsigned PInvPlugin::getCaps(metaTreePtrT& outptr) {
  const mDllInterfaceC description = mDllInterfaceC::create(0);
  // The compiler's build date and time; with SOURCE_DATE_EPOCH set, that moment's (reproducible
  // builds).
  setTranslatorInfo(description, "Inventor Translator", __DATE__ ":" __TIME__);
  const mIoPairsC pairs = description.getIoPairs();
  // convert compares input names with the same release text, so the two must stay in step: with a
  // text of "2020" the part input would be NATINVENTORPART2020 in both places.
  for (const translatorIoPairS& row : ioPairs) addTranslatorIoPair(pairs, row, invlink::releaseText());
  outptr = description.getThis();
  return 0;
}

// Agrees without looking at anything; a broken environment or an absent Inventor shows only when
// convert runs.
unsigned PInvPlugin::testPrecondition(metaTreePtrT&, int& ok) {
  ok = 1;
  return 0;
}

unsigned PInvPlugin::convertMetaTree(const metaTreePtrT& opts, const mzComPtrT<mzITranslatorProgress>&) {
  return launcherTraced("convertMetaTree(opts,callback)", [&]() -> unsigned {
    // Created outside the guarded job because the error handling needs it too, to give its answer.
    const mDllIfaceExecuteIOC options(opts, false);
    return runJobCatchingErrors<invlink::errorC>(
        options, [&] { return convert(options); },
        [] { return translateModuleText("Beim Erzeugen ist ein Fehler aufgetreten."); });
  });
}

unsigned PInvPlugin::convert(const mDllIfaceExecuteIOC& options) {
  // A successful load is remembered for later jobs; after a failed one the flag is 0 and the next
  // job tries again.
  if (!environmentLoaded) {
    environmentLoaded = loadEnvironmentWithProxy<myAppProxy>(cadInterface) ? 1 : 0;
    if (!environmentLoaded) {
      options.setResponseText(translateModuleText("Cad-Umgebung defekt!"));
      return 1;
    }
  }
  (void)ensureComInitialized();
  creation3dS context = createForLocal();
  batchMode = mDllBatchExportPageC::getBatchMode(options.getCustomData().getOptions());
  startPhase(options, context);
  // Fetched a second time because the start phase may have quit the first application or launched
  // a new one.
  context = createForLocal();
  if (!context.application) {
    options.setResponseText(translateModuleText("Cad System sollte gestartet werden."));
    return 1;
  }
  // Counted after the start phase, so the job that caused a launch is number 1 of the new
  // Inventor. A job that fails further down has been counted as well.
  restartCounter.incrementExecutionCounter();
  const mzComStringC inName = options.getInName();
  const mzComStringC year = invlink::releaseText();
  if (inName == mzComStringC("NATINVENTORPART") + year || inName == mzComStringC("NATINVENTORASM") + year)
    return checkIn(options, context);
  if (inName == mzComStringC("META3DV2")) return build3d(options, context);
  return 1;
}

void PInvPlugin::startPhase(const mDllIfaceExecuteIOC& options, creation3dS& context) {
  // Outside batch mode Inventor is neither quit nor launched here; if none runs, convert asks for
  // it to be started.
  if (batchMode == 0) return;
  if (context.application) {
    const int32_t limit = mDllBatchExportPageC::getBatchRestartLimit(options.getCustomData().getOptions());
    // With a limit of 3, a fresh Inventor takes jobs at counts 0, 1 and 2; the fourth job finds 3,
    // quits it and launches another, which starts again from 0.
    if (restartCounter.getExecutionCounter() < limit) return;
    (void)ids::callById(context.application.get(), ids::application::quit, DISPATCH_METHOD);
    // Let go before the wait, as a COM reference still held can keep the server from ending.
    context.application = ids::dispPtrT();
    (void)waitForApplicationToQuit(inventorRuns);
  }
  (void)LaunchInv();
}

int32_t PInvPlugin::LaunchInv() {
  return static_cast<int32_t>(launcherTraced("LaunchInv()", [&]() -> unsigned {
    // Reset before any step that can fail, so an unsuccessful launch also starts the count anew.
    restartCounter.assignExecutionCounter(0);
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(ids::progId, &clsid))) return 0;
    IUnknown* created = nullptr;
    // All class contexts: the registry decides where Inventor runs (a program of its own).
    if (FAILED(CoCreateInstance(clsid, nullptr, 23, IID_IUnknown, reinterpret_cast<void**>(&created))) ||
        !created)
      return 0;
    IDispatch* asked = nullptr;
    // The object is put into the running state before it is asked for its interface; if either
    // step fails, running is false and the launch reports 0.
    const bool running =
        SUCCEEDED(OleRun(created)) &&
        SUCCEEDED(created->QueryInterface(ids::IID_Application, reinterpret_cast<void**>(&asked)));
    created->Release();
    const ids::dispPtrT application(asked);
    if (!running || !application) return 0;
    ids::putProperty(application.get(), ids::application::visible, ids::vbool(true));
    for (int poll = 1; poll <= readyPolls; ++poll) {
      if (booleanOf(ids::getProperty(application.get(), ids::application::ready))) return 1;
      // No poll follows the last one, so waiting again would gain nothing.
      if (poll == readyPolls) break;
      (void)mzComProcessEvents(waitMs, 0, 0);
      // The add-in may register while Inventor starts.
      (void)VerifyOnlinePluginRunning();
    }
    // Inventor is not quit when it stays unready; convert goes by whether it can find an
    // application afterwards, not by this result.
    return 0;
  }));
}

int32_t PInvPlugin::VerifyOnlinePluginRunning() {
  return static_cast<int32_t>(launcherTraced("VerifyOnlinePluginRunning()", [&]() -> unsigned {
    const mzComStringC name = mzComStringC("zkttools.adeskinv") + invlink::releaseText();
    // Cleared first, so that a failed lookup does not leave the add-in of an earlier call behind
    // for convertOnline.
    onlineAddIn = mzComPtrC();
    const unsigned status =
        mzComGetActiveDispatch(name.toStdString().c_str(), mzIDispatch::iid(), 2, onlineAddIn);
    return status == 0 && onlineAddIn.isValid() ? 1 : 0;
  }));
}

unsigned PInvPlugin::checkIn(const mDllIfaceExecuteIOC& options, const creation3dS& context) {
  IDispatch* application = context.application.get();
  const mzComStringC fileName =
      mzComPathC(mDllIfaceFileNameC(options.getInputData(), false).getName()).native();
  // A document the user had open before the job stays open afterwards, with whatever is unsaved.
  const bool openBefore = isOpenInInventor(application, fileName);
  // Lives until the method returns, so opening, check-in and closing all run silently in batch
  // mode, and the early return below restores the setting too.
  const silentOperationScopeC silent(application, batchMode != 0);
  const ids::dispPtrT document = openVisible(application, fileName);
  if (!document) {
    options.setResponseText(translateModuleText("Datei kann nicht geladen werden :") + fileName);
    return 1;
  }
  pShellHeaderC description;
  {
    // The inner block ends the check-in object before the tree is post-processed and the document
    // closed; only the description outlives it.
    checkinNativeC checkin(application, checkinNativeC::previewStl);
    description = checkin.start(mzComStringC());
  }
  (void)QuilCadXchg::postProcessNativeCheckin(description.getThis(), mzComStringC(cadInterface));
  options.setOutputData(description.getThis(), 1);
  if (!openBefore)
    (void)ids::callById(document.get(), ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
  return 0;
}

unsigned PInvPlugin::build3d(const mDllIfaceExecuteIOC& options, creation3dS& context) {
  // Asked afresh for each job, since the add-in may have come or gone since the launch; without it
  // the model is built from here.
  if (VerifyOnlinePluginRunning()) return convertOnline(options);
  // In mode 0 the input data names a file to read the tree from; in other modes it is the tree
  // itself.
  const metaObjectC tree =
      options.getInMode() == 0
          ? metaObjectC::createFromFile(mDllIfaceFileNameC(options.getInputData(), false).getName(), true, 1)
          : metaObjectC(options.getInputData(), false);
  if (!m3dDocumentC(tree.getThis(), false).isValidObj()) return 1;
  setPoolPathOfDocuments(tree.getThis(), options.getOutputLocation());
  // Here 0 means failure, the reverse of this method's own result; the reason is left in the
  // context.
  if (openInvDocument(context, tree.getThis(), *commands_) == 0) {
    options.setResponseText(context.errorText);
    return 1;
  }
  // Outside batch mode the user sees the result: the last file the build produced.
  const uint32_t built = context.createdFileNames.count();
  // The count is unsigned, so built - 1 would wrap round at 0; with three files, index 2 is
  // opened. A refusal to open it does not fail the job.
  if (batchMode == 0 && built > 0)
    (void)openVisible(context.application.get(), context.createdFileNames[built - 1]);
  return 0;
}

// Needs a VerifyOnlinePluginRunning that has just succeeded, because the call goes through the
// stored add-in.
unsigned PInvPlugin::convertOnline(const mDllIfaceExecuteIOC& options) {
  mzComStringC inputFile;
  // The tree goes to the add-in as "meta.psx" in a folder of this job's own, which goes when the
  // call has returned: no other job or user meets the file.
  std::optional<mzTempFolderC> folder;
  // An input that is already a file goes to the add-in as it is, and no folder is made.
  if (options.getInMode() == 0) {
    inputFile = mDllIfaceFileNameC(options.getInputData(), false).getName();
  } else {
    folder.emplace(Resolve(mzComStringC("%temp%")), mzComStringC("invJob"));
    inputFile = writeJobMetaFile(folder->path(), options.getInputData());
    if (inputFile.isEmpty()) {
      options.setResponseText(translateModuleText("Metafile konnte nicht geschrieben werden"));
      return 1;
    }
  }
  int32_t answer = 0;
  // Two results are kept apart: a non-zero status means the call itself failed and throws, with
  // the engine's error descriptions as text, while answer is what the add-in returned.
  if (mzIDispatchC::callInt(mzIDispatchC(onlineAddIn), mzComStringC("ConvertFile"), mzDispatchMethod,
                            mzComArguments(inputFile, options.getOutputLocation(), int32_t{batchMode}),
                            answer) != 0)
    throw invlink::errorC(lastErrorDescriptions());
  // The add-in answers non-zero for success, which is turned into the 0 that the job methods use.
  return answer != 0 ? 0 : 1;
}
