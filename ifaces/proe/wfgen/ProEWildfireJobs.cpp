// The job of a generator run: the session made ready, the command run, the job counter and the
// batch rules (ProEWildfireGenerator.h).
#include <algorithm>

#include "ProEWildfireGenerator.h"
#include "QuilCadComm/cadConfig.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/metaObject.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/ProE3dBuilder.h"
#include "proe/build3d.h"
#include "proe/nativeCheckin.h"
#include "proe/tkproe.h"
#include "proeWfgenText.h"
#include "translator/launcherSupport.h"
#include "wfgenCommandLine.h"

namespace {

// The neutral description that "NATIVE" and "UDF" write; the launcher reads it back.
mzComStringC metafileName() { return Resolve(mzComStringC("%temp%/meta.psx")); }

}  // namespace

// Source file, target folder and batch flag come from the object's settings, not from the
// arguments of the calling Process method, so the setters must have run first. A failed call and
// an answer of 0 look the same to the caller.
int32_t ProEWildfireGenerator::forwardToOnlinePlugin(const char* command) {
  int32_t answer = 0;
  if (callDispatchMethod(onlinePlugin_, "ConvertFile", answer, mzComStringC(command),
                         fromPString(sourceFile_.standard()), fromPString(targetPath_.standard()),
                         static_cast<int32_t>(batched_ ? 1 : 0)) != 0)
    return 0;
  return answer;
}

int32_t ProEWildfireGenerator::Execute(int32_t restartLimit) {
  return tkTraceResult("Execute(restartLimit)", [&]() -> int32_t {
    // The smaller limit wins: a restartLimit of 50 against an option of 1000000 gives 50.
    const int32_t limit = std::min(restartLimit, wfgenBatchOption("RestartCounter", "1000000"));
    QuilCadComm::PersistentCounterC counter(mzComStringC("%tavorin_user%/proeiface.cfg"),
                                            mzComStringC("Batchhost"), mzComStringC("RestartCounter"), 0);
    // The connect is tried only when the add-in does not answer, so connected_ stays false on the
    // add-in's path. Finding a session counts this job on it; finding none sets the counter to 0,
    // which selects the start below.
    if (VerifyOnlinePluginRunning() == 1 || ConnectToProE() == 1)
      counter.incrementExecutionCounter();
    else
      counter.setExecutionCounter(0);
    if (counter.getExecutionCounter() == 0) {
      if (LaunchProE() != 1) {
        // The stored count stays 0 after a failed start, as no session exists that could have
        // served a job.
        counter.setExecutionCounter(0);
        return 0;
      }
      // The job that starts the session counts as its first.
      counter.incrementExecutionCounter();
    }
    // Stays 0 for an unknown command, and the session is still let go of by the rules below.
    int32_t result = 0;
    if (command_ == mzComStringC("META3DV2"))
      result = ProcessMeta3DV2(fromPString(targetPath_.standard()), fromPString(sourceFile_.standard()));
    else if (command_ == mzComStringC("NATIVE"))
      result = ProcessNative(fromPString(sourceFile_.standard()));
    else if (command_ == mzComStringC("UDF"))
      result = ProcessUdf(fromPString(sourceFile_.standard()));
    // Checked after the command, so the job that reaches the limit is still done. With a limit of
    // 3, the starting job counts 1, the next 2, and the third counts 3, ends the session and
    // resets the counter to 0. With a limit of 1 each batch job ends its session. Without the
    // batch flag the session is never ended here.
    if (batched_ && counter.getExecutionCounter() >= limit) {
      // A job served by the add-in has no connection yet, and KillProE ends the connected session,
      // so one is made first. If that fails, nothing is ended.
      if (!connected_) (void)ConnectToProE();
      if (connected_) (void)KillProE();
      counter.setExecutionCounter(0);
    } else if (connected_) {
      (void)DisconnectFromProE();
    }
    return result;
  });
}

int32_t ProEWildfireGenerator::ProcessNative(mzComStringC file) {
  return tkTraceResult("ProcessNative(file)", [&]() -> int32_t {
    // Asked again although Execute has asked before, because this refreshes onlinePlugin_ and also
    // covers a direct call of this method.
    if (VerifyOnlinePluginRunning() == 1) return forwardToOnlinePlugin("-NATIVE");
    ProMdl model = nullptr;
    int32_t inSession = 0;
    if (tkLoggedCall("error = OpenDocumentFromFile(file, (ProMdlType)-1, &model, &inSession)", [&] {
          return OpenDocumentFromFile(file, static_cast<ProMdlType>(-1), &model, &inSession);
        }) != PRO_TK_NO_ERROR)
      return 0;
    (void)DisplayModel(model, true, true);
    ProName name = {};
    if (tkLoggedCall("error = ProMdlNameGet(model, name)", [&] { return ProMdlNameGet(model, name); }) !=
        PRO_TK_NO_ERROR)
      return 0;
    // Here 0 is success, the reverse of this method's own answer of 1.
    if (tkLoggedCall("error = ProcessNativeInternal(model)", [&] { return ProcessNativeInternal(model); }) !=
        0)
      return 0;
    // Erased only after the description is written, as the check-in reads the model from the
    // session.
    if (inSession == 0) (void)ProMdlEraseAll(model);
    return 1;
  });
}

// Answers in the toolkit's manner, 0 for success, so that ProcessNative can log the call like a
// toolkit call.
int32_t ProEWildfireGenerator::ProcessNativeInternal(ProMdl model) {
  return tkTraceResult("ProcessNativeInternal(model)", [&]() -> int32_t {
    const mzComStringC metafile = metafileName();
    return tkCheckedCall("error = ProENativeCheckin::WriteModelShellDocFile(model, metafileName)",
                         [&] { return ProENativeCheckin::WriteModelShellDocFile(model, metafile); }) ==
                   PRO_TK_NO_ERROR
               ? 0
               : -1;
  });
}

// Works from the file's path without opening a model here, and turns the check-in's status into
// the 1 or 0 that Execute hands on as the job's result.
int32_t ProEWildfireGenerator::ProcessUdf(mzComStringC file) {
  return tkTraceResult("ProcessUdf(file)", [&]() -> int32_t {
    const mzComStringC metafile = metafileName();
    return tkCheckedCall(
               "error = ProENativeCheckin::WriteUdfShellDocFile(file, mzComStringC(\"\"), metafileName)",
               [&] {
                 return ProENativeCheckin::WriteUdfShellDocFile(file, mzComStringC(""), metafile, nullptr);
               }) == PRO_TK_NO_ERROR
               ? 1
               : 0;
  });
}

int32_t ProEWildfireGenerator::ProcessMeta3DV2(mzComStringC targetPath, mzComStringC sourceFile) {
  return tkTraceResult("ProcessMeta3DV2(targetPath, sourceFile)", [&]() -> int32_t {
    if (VerifyOnlinePluginRunning() == 1) return forwardToOnlinePlugin("-META3DV2");
    const metaObjectC tree = metaObjectC::createFromFile(sourceFile, true, 1);
    const m3dDocumentC document(tree.getThis(), false);
    // A source file that gives no valid document ends the job before anything is built in the
    // session.
    if (!document.isValidObj()) return 0;
    // Must come before the build, which saves each model into its pool path. An empty target
    // folder leaves the paths written in the source file in force.
    if (!targetPath.isEmpty()) setPoolPathOfDocuments(document.getThis(), targetPath);
    ProEGlobalDataC globalData;
    globalData.appName = mzComStringC("proeiface");
    if (createFromM3dObject(document.getThis(), globalData) == 1) {
      // A batch session may serve further jobs, so the finished model is removed from its memory;
      // otherwise the model is shown and its window brought forward for the user.
      if (batched_) {
        (void)ProMdlEraseAll(globalData.currentModel);
      } else {
        (void)DisplayModel(globalData.currentModel, true, true);
        int window = 0;
        (void)ProMdlWindowGet(globalData.currentModel, &window);
        (void)ProWindowActivate(window);
      }
      return 1;
    }
    // After a failed batch build the leftovers are found through the current window: its model is
    // erased first, then whatever is not displayed. Without a current window or a model in it,
    // nothing is erased.
    if (batched_) {
      int window = 0;
      ProMdl current = nullptr;
      if (ProWindowCurrentGet(&window) == PRO_TK_NO_ERROR &&
          ProWindowMdlGet(window, &current) == PRO_TK_NO_ERROR) {
        (void)ProMdlEraseAll(current);
        (void)ProMdlEraseNotDisplayed();
      }
    }
    return 0;
  });
}
