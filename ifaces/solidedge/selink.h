// The Solid Edge link's translator plug-in: the one object the library registers with the host's
// format manager under "PSEPlugin". It describes the thirteen format pairs of the link (neutral 3D
// and 2D models to Solid Edge documents and exchange files, Solid Edge and exchange files to the
// catalog's native check-in), answers every precondition test and runs the conversion jobs: in
// process through Solid Edge's automation interface, or handed to the Solid-Edge-side online
// plug-in as a file when that runs.
//
// Every operation runs on the caller's thread.
#pragma once

#include "QuilCadComm/cadConfig.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "solidedge/seAppRef.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorPlugin.h"

class PSEPlugin final : public translatorPluginT<PSEPlugin, mzITranslatorPluginV1> {
 public:
  // The module name: the context of the module's translations.
  static constexpr const char* moduleName = "selink103";

  // Binds the restart counter to "%tavorin_user%/seiface.cfg" and sets the version text; logs
  // "PSEPlugin CTOR" and the version whether tracing is on or not.
  PSEPlugin();
  ~PSEPlugin() override;

  // A new description (13 io pairs) whose root the caller receives and releases; the object is
  // not changed. 0.
  [[nodiscard]] unsigned getCaps(metaTreePtrT& outptr) override;
  // ok 1 for any job; the job is not looked at. 0.
  [[nodiscard]] unsigned testPrecondition(metaTreePtrT& inout, int& ok) override;
  // One conversion job (opts the execution context, callback not used): loads the CAD environment
  // once (a failed load is tried again by the next job), then with COM initialised and the COM
  // message filter installed for the call, dispatches on NAME "METANATIVE" (toMetaNative), else on
  // INNAME "META3DV2" (fromPs3) or "META2DV2" (fromPs2), case-sensitively; any other job answers 1
  // without a response text. 0 success, 1 failure with the reason in RESTEXT; an exception is
  // "Beim Erzeugen ist ein Fehler aufgetreten.".
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;

  // A neutral 3D model to a saved Solid Edge part or assembly, saved again in the exchange format
  // of NAME when that is not "SolidEdge_3d_" + version (any case). 0 or 1.
  unsigned fromPs3(const mDllIfaceExecuteIOC& options);
  // A neutral 2D drawing to a saved Solid Edge draft. 0 or 1.
  unsigned fromPs2(const mDllIfaceExecuteIOC& options);
  // The native check-in of a Solid Edge or exchange file: the check-in's header in OUTPUTDATA.
  unsigned toMetaNative(const mDllIfaceExecuteIOC& options);
  // The exchange file opened into a new document of the check-in template and saved beside it
  // under the template's extension; empty when the template is missing, Solid Edge opens nothing,
  // or a file other than the new document's own already has that name (nothing is saved and the
  // new document is closed then). An empty application raises _com_error(E_POINTER).
  secomtools::dispPtrT openForeignFormat(const seGenContextC& creationData, const mzComPathC& fileName);

  // The version text every format name ends in: "ST3".
  const mzComStringC& versionText() const { return version; }

 private:
  // The Solid-Edge-side online plug-in's dispatch interface, once found.
  mzComPtrC onlinePlugin;
  // 1 once a conversion has loaded the CAD environment.
  int environmentLoaded;
  mzComStringC version;
  // Batch mode of the job being converted.
  bool batched = false;
  // Conversions since the last Solid Edge restart.
  QuilCadComm::PersistentCounterC restartCounter;
};
