// The conversion jobs of the Solid Edge plug-in: neutral 3D and 2D models to Solid Edge documents
// (in process, or handed to the Solid-Edge-side online plug-in as a file) and the native check-in
// of Solid Edge and exchange files.
#include <optional>

#include "QuilCadComm/environment.h"
#include "QuilCadComm/userMessages.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadSystem/cad/mzTempFolder.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilMetaApi/dlliface/mDllBatchExportPage.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "natcheckio/natcheckio.h"
#include "selink.h"
#include "solidedge/seApplication.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocumentFormat.h"
#include "solidedge/seDocuments.h"
#include "solidedge/seLaunch.h"
#include "solidedge/seOpenDocuments.h"
#include "solidedge/segen2d.h"
#include "solidedge/segen3d.h"
#include "translator/cadJobSupport.h"
#include "translator/launcherSupport.h"

namespace {

using secomtools::dispPtrT;
using selink::traced;

constexpr const char* cadInterface = "seiface";

// The response of a failed job: the text translated in the module's context.
unsigned failed(const mDllIfaceExecuteIOC& options, const char* text) {
  options.setResponseText(QuilCadComm::translateModuleText(text));
  return 1;
}
// The two responses the host reads as they stand.
unsigned failedUntranslated(const mDllIfaceExecuteIOC& options, const char* text) {
  options.setResponseText(mzComStringC(text));
  return 1;
}

bool batchModeOf(const mDllIfaceExecuteIOC& options) {
  return mDllBatchExportPageC::getBatchMode(options.getCustomData().getOptions()) != 0;
}

// The input file's name (INPUTDATA holds a FILE element).
mzComStringC inputFileName(const mDllIfaceExecuteIOC& options) {
  return mDllIfaceFileNameC(options.getInputData(), false).getName();
}

// The job's own folder under the resolved "%temp%", made at the first use and removed with
// everything in it when the job ends, whichever way: no other job or host meets its files.
class jobFolderC {
 public:
  // The folder's path; empty when it cannot be made.
  mzComStringC path() {
    if (!folder_) folder_.emplace(Resolve(mzComStringC("%temp%")), mzComStringC("seJob"));
    return folder_->path();
  }

 private:
  std::optional<mzTempFolderC> folder_;
};

// The file the online plug-in converts: the input file's name, or the embedded tree written as
// "meta.psx" into the job's folder; empty when that cannot be written.
mzComStringC onlineInputFile(const mDllIfaceExecuteIOC& options, jobFolderC& folder) {
  if (options.getInMode() == 0) return inputFileName(options);
  return writeJobMetaFile(folder.path(), options.getInputData());
}

// "ConvertFile" of the online plug-in: 0 and the name of the file it generated ("" for none), or
// nonzero when the call failed.
unsigned convertOnline(const mzComPtrC& onlinePlugin, const char* format, const mzComStringC& fileName,
                       const mzComStringC& target, bool batched, mzComStringC& resultFile) {
  mzIDispatchC plugin(onlinePlugin);
  return plugin.callString(mzComStringC("ConvertFile"),
                           mzComArguments(mzComStringC(format), fileName, target, int32_t{batched ? 1 : 0}),
                           resultFile);
}

// "Close" by name on a document (its outcome is not looked at).
void closeByName(IDispatch* document) {
  VARIANT result;
  VariantInit(&result);
  (void)selink::dispatchCallC().callMethod(document, _bstr_t(u"Close"), result);
  VariantClear(&result);
}

}  // namespace

unsigned PSEPlugin::fromPs3(const mDllIfaceExecuteIOC& options) {
  return traced("fromPs3( options )", [&]() -> unsigned {
    batched = batchModeOf(options);
    const mzComStringC name = options.getName();
    mzComStringC target = options.getOutputLocation();
    seGenContextC context = createForLocal();
    if (!prepareSE(batched, context, restartCounter.getExecutionCounter(), options, restartCounter)) return 1;
    context.cadInterface = mzComStringC(cadInterface);
    mzComStringC fileName;
    mzComStringC resultFile;
    int32_t status = 0;
    jobFolderC folder;
    // An exchange format is wanted: the Solid Edge document is built in the job's folder and only
    // the exchange file reaches the output location.
    const bool exchange =
        name.compare(mzComStringC("SolidEdge_3d_") + version, mzComStringC::caseInsensitive) != 0;
    if (exchange) {
      target = folder.path();
      if (target.isEmpty()) return failed(options, "Fehler in der Generierung");
    }
    if (VerifyOnlinePluginRunning(onlinePlugin)) {
      fileName = onlineInputFile(options, folder);
      // Without its input the plug-in could convert a file of an earlier job.
      if (fileName.isEmpty()) return failed(options, "Metafile konnte nicht geschrieben werden");
      if (convertOnline(onlinePlugin, "META3DV2", fileName, target, batched, resultFile) != 0)
        return failed(options, "Fehler beim Aufruf der online Schnittstelle");
      if (resultFile.isEmpty() || !FileExists(resultFile))
        return failed(options, "Fehler in der Generierung");
      status = 1;
      restartCounter.incrementExecutionCounter();
    } else {
      m3dDocumentC document;
      if (options.getInMode() == 0)
        document.ovrThis(metaObjectC::createFromFile(inputFileName(options), false, 1).getThis(), true);
      else
        document = m3dDocumentC(options.getInputData(), false);
      if (!document.isValidObj())
        return failed(options,
                      "Fehlerhaftes Dokument wurde \xfc"
                      "bergeben");
      setPoolPathOfDocuments(document.getThis(), target);
      adjustableFlags occProps;
      status = seGen3d(context, document.getThis(), occProps);
      if (context.builtFiles.count() > 0) resultFile = context.builtFiles[context.builtFiles.count() - 1];
      if (status == 0) {
        options.setResponseText(context.errorText);
        return 1;
      }
    }
    if (!FileExists(resultFile)) return failed(options, "Datei existiert nicht");
    mzLogMessage(mzComStringC("opening") + resultFile);
    const dispPtrT doc = selink::OpenDocCond(context.application.get(), resultFile, true);
    if (!doc)
      return failedUntranslated(options,
                                "Dokument konnte nicht ge\xf6"
                                "ffnet werden");
    if (exchange) {
      mzLogMessage(mzComStringC("saving ") + name);
      mzComStringC formatKey = name;
      formatKey.replace(version, mzComStringC());
      const mzComPathC file =
          mzComPathC(options.getOutputLocation()).append(mzComPathC(resultFile).getName());
      status = (status != 0 && selink::saveAsWantedFormat(formatKey, doc.get(), file)) ? 1 : 0;
    }
    // A document built for an exchange format lies in the job's folder, which goes now: it is
    // closed whatever the mode, so that no open document is left without its file.
    if (batched || exchange) closeByName(doc.get());
    return status ? 0u : 1u;
  });
}

unsigned PSEPlugin::fromPs2(const mDllIfaceExecuteIOC& options) {
  return traced("fromPs2( options )", [&]() -> unsigned {
    batched = batchModeOf(options);
    const mzComPathC target(options.getOutputLocation());
    seAppRefC appRef;
    (void)getRunningSolidEdge(appRef);
    if (!prepareSE(batched, appRef, restartCounter.getExecutionCounter(), options, restartCounter)) return 1;
    appRef.cadInterface = mzComStringC(cadInterface);
    mzComStringC resultFile;
    const seAppSavedFlagC savedFlag(false, appRef.application);
    if (VerifyOnlinePluginRunning(onlinePlugin)) {
      jobFolderC folder;
      const mzComStringC fileName = onlineInputFile(options, folder);
      if (fileName.isEmpty()) return failed(options, "Metafile konnte nicht geschrieben werden");
      if (convertOnline(onlinePlugin, "META2DV2", fileName, target.native(), batched, resultFile) != 0)
        return failed(options, "Fehler beim Aufruf der online Schnittstelle");
      if (resultFile.isEmpty() || !FileExists(resultFile))
        return failed(options, "Fehler in der Generierung");
      restartCounter.incrementExecutionCounter();
      return 0;
    }
    m2dDocumentC document;
    if (options.getInMode() == 0) {
      const mzComStringC fileName = inputFileName(options);
      if (!FileExists(fileName))
        return failed(options,
                      "Fehlerhafter Dateiname wurde \xfc"
                      "bergeben");
      document.ovrThis(metaObjectC::createFromFile(fileName, false, 1).getThis(), true);
    } else {
      document = m2dDocumentC(options.getInputData(), false);
    }
    return static_cast<unsigned>(
        segen2d::createDraftDocument(document, appRef, target, batched, &options, resultFile));
  });
}

unsigned PSEPlugin::toMetaNative(const mDllIfaceExecuteIOC& options) {
  return traced("toMetaNative( options )", [&]() -> unsigned {
    batched = batchModeOf(options);
    seGenContextC context = createForLocal();
    if (!prepareSE(batched, context, restartCounter.getExecutionCounter(), options, restartCounter)) return 1;
    const seAppSavedFlagC savedFlag(false, context.application);
    context.cadInterface = mzComStringC(cadInterface);
    const mzComStringC fileName = inputFileName(options);
    const mzComStringC inName = options.getInName();
    const bool native = inName == mzComStringC("NATSOLIDEDGEPART") + version ||
                        inName == mzComStringC("NATSOLIDEDGEASM") + version ||
                        inName == mzComStringC("NATSOLIDEDGEPSM") + version;
    mzLogMessage(mzComStringC("opening") + fileName);
    dispPtrT doc;
    try {
      doc = native ? selink::OpenDocCond(context.application.get(), fileName, true)
                   : openForeignFormat(context, mzComPathC(fileName));
    } catch (const _com_error&) {
      // Solid Edge cannot read the file: the job's failure text, followed by the file's name.
      options.setResponseText(QuilCadComm::translateModuleText("Beim Erzeugen ist ein Fehler aufgetreten.") +
                              mzComStringC(" ") + fileName);
      return 1;
    }
    if (!doc) {
      options.setResponseText(QuilCadComm::translateModuleText("Datei kann nicht geladen werden :") +
                              fileName);
      return 1;
    }
    const mzComStringC key =
        QuilCadComm::getGlobalOption(QuilCadComm::getGlobalOptions(mzComStringC(cadInterface)),
                                     mzComStringC("INTERFACE"), mzComStringC("NativeCheckinKey"),
                                     mzComVariantC("SolidEdge"))
            .toString();
    natCheckIn checker(context.application.get(), key);
    pShellHeaderC header;
    if (!checker.checkInDocument(doc.get(), header))
      return failed(options, "Dokument konnte nicht eingecheckt werden");
    if (!QuilCadXchg::postProcessNativeCheckin(header.getThis(), mzComStringC(cadInterface)))
      return failedUntranslated(options, "reverse Attributmapping schlug fehl");
    options.setOutputData(header.getThis(), 1);
    restartCounter.incrementExecutionCounter();
    if (batched) closeByName(doc.get());
    return 0;
  });
}

dispPtrT PSEPlugin::openForeignFormat(const seGenContextC& creationData, const mzComPathC& fileName) {
  return traced("openForeignFormat( creationData, fileName )", [&]() -> dispPtrT {
    const dispPtrT documents = secomtools::application::documents(creationData.application.get());
    const mzComPathC folder(mzComStringC(secomtools::documents::templateFolder(documents.get())));
    const mzComPathC defaultTemplate = folder.append(mzComStringC("iso assembly.asm"));
    mzComPathC templ(QuilCadComm::getGlobalOption(QuilCadComm::getGlobalOptions(mzComStringC(cadInterface)),
                                                  mzComStringC("NativeCheckin"), mzComStringC("TemplateName"),
                                                  mzComVariantC(defaultTemplate.native()))
                         .toString());
    if (!templ.exists()) templ = folder.append(templ.native());
    if (!templ.isFile()) return {};
    const dispPtrT newDoc = secomtools::dispatchOf(
        secomtools::callById(documents.get(), 7, DISPATCH_METHOD,
                             {_variant_t(fileName.native().toBSTR()), _variant_t(templ.native().toBSTR()),
                              secomtools::missing()}));
    if (!newDoc) return {};
    const mzComPathC saveName =
        fileName.getPath().append(fileName.getBaseName() + "." + templ.getExtension());
    // A native file of that name that is not the new document's own (pump.asm beside pump.jt) is
    // the user's: it is not overwritten, and the check-in does not take the foreign file.
    if (saveName.exists() &&
        mzComPathC(mzComStringC(secomtools::document::fullName(newDoc.get()))).normalized().native() !=
            saveName.normalized().native()) {
      mzLogMessage(mzComStringC("not saved over ") + saveName.native());
      secomtools::document::close(newDoc.get());
      return {};
    }
    VARIANT result;
    VariantInit(&result);
    selink::dispatchCallC call;
    call.add(_bstr_t(saveName.native().toBSTR()));
    (void)call.callMethod(newDoc.get(), _bstr_t(u"SaveAs"), result);
    VariantClear(&result);
    return newDoc;
  });
}
