// The Inventor link's translator plug-in: the one object the library registers with the host's
// format manager under "PInvPlugin". It describes the four format pairs of the link (neutral 3D
// models to Inventor documents, Inventor parts and assemblies to the catalog's native check-in)
// and answers every precondition test.
//
// Every operation runs on the caller's thread.
#pragma once

#include <cstdint>

#include "QuilCadComm/cadConfig.h"
#include "QuilCore/loader/mzComPtr.h"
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
  // Conversions are not served by this build: 1, the job untouched.
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;

 private:
  // The Inventor-side online add-in's dispatch interface, once found.
  mzComPtrC onlineAddIn;
  // 1 once a conversion has loaded the CAD environment (the conversion sets it).
  [[maybe_unused]] int32_t environmentLoaded = 0;
  // Batch mode of the job being converted (the conversion sets it).
  [[maybe_unused]] int32_t batchMode = 0;
  // Conversions since the last Inventor restart, across processes.
  QuilCadComm::PersistentCounterC restartCounter;
};
