// The Solid Edge link's translator plug-in: the one object the library registers with the host's
// format manager under "PSEPlugin". It describes the thirteen format pairs of the link (neutral 3D
// and 2D models to Solid Edge documents and exchange files, Solid Edge and exchange files to the
// catalog's native check-in) and answers every precondition test.
//
// Every operation runs on the caller's thread.
#pragma once

#include "QuilCadComm/cadConfig.h"
#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "translator/mzITranslatorPluginV1.h"

class PSEPlugin final : public mzComBaseC, public mzITranslatorPluginV1 {
 public:
  // The module name: the context of the module's translations.
  static constexpr const char* moduleName = "selink103";

  // Binds the restart counter to "%tavorin_user%/seiface.cfg" and sets the version text; logs
  // "PSEPlugin CTOR" and the version whether tracing is on or not.
  PSEPlugin();
  ~PSEPlugin() override;

  // "mzITranslatorPluginV1" gives that side of the object; any other identifier goes to
  // mzComBaseC::queryInterface.
  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned addRef() override { return mzComBaseC::addRef(); }
  unsigned release() override { return mzComBaseC::release(); }

  // A new description (13 io pairs) whose root the caller receives and releases; the object is
  // not changed. 0.
  [[nodiscard]] unsigned getCaps(metaTreePtrT& outptr) override;
  // ok 1 for any job; the job is not looked at. 0.
  [[nodiscard]] unsigned testPrecondition(metaTreePtrT& inout, int& ok) override;
  // Not converting yet: 1 without a response text.
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;

  // The version text every format name ends in: "ST3".
  const mzComStringC& versionText() const { return version; }

 private:
  // The Solid-Edge-side online plug-in's dispatch interface, once found.
  mzComPtrC onlinePlugin;
  // 1 once a conversion has loaded the CAD environment. (This and batched are used by the
  // conversion jobs, not built yet.)
  [[maybe_unused]] int environmentLoaded;
  mzComStringC version;
  // Batch mode of the job being converted.
  [[maybe_unused]] bool batched = false;
  // Conversions since the last Solid Edge restart.
  QuilCadComm::PersistentCounterC restartCounter;
};
