// The sample translator plug-in that the tests of the plug-in contract and of the host use. It
// offers two io pairs: the file format "U3DFILE" (input mode 0) to "STEPFILE", and the neutral
// model "META3DV2" (mode 2) to "SAMPLETREE". Its behaviour is set by the job's ini entries:
//   "samplePrecondition" "0"       testPrecondition answers ok 0 (otherwise ok 1);
//   "sampleAnswer" "1"             convertMetaTree fails with the response text of a failure;
//   "sampleAnswer" "throw"         convertMetaTree throws;
//   anything else                  it succeeds.
// A conversion reports progress twice, writes "OUTPUTDATA" with what it was given and a
// translated response text ("psample" is its module name).
#pragma once

#include "QuilCore/loader/mzComBase.h"
#include "translator/mzITranslatorPluginV1.h"

class PSamplePlugin final : public mzComBaseC, public mzITranslatorPluginV1 {
 public:
  static constexpr const char* moduleName = "psample";
  // The response texts (German source texts, translated in the module's context) and a progress
  // text that no catalog holds.
  static constexpr const char* doneText = "Umwandlung beendet.";
  static constexpr const char* failedText = "Umwandlung fehlgeschlagen.";
  static constexpr const char* progressText = "Halbzeit";

  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned addRef() override { return mzComBaseC::addRef(); }
  unsigned release() override { return mzComBaseC::release(); }

  [[nodiscard]] unsigned getCaps(metaTreePtrT& outptr) override;
  [[nodiscard]] unsigned testPrecondition(metaTreePtrT& inout, int& ok) override;
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;
};
