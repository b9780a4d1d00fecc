// The sample translator plug-in that the tests of the plug-in contract and of the host use. It
// offers two io pairs: the file format "U3DFILE" (input mode 0) to "STEPFILE", and the neutral
// model "META3DV2" (mode 2) to "SAMPLETREE". Its behaviour is set by the job's ini entries:
//   "samplePrecondition" "0"       testPrecondition answers ok 0 (otherwise ok 1);
//   "sampleAnswer" "1"             convertMetaTree fails with the response text of a failure;
//   "sampleAnswer" "throw"         convertMetaTree throws;
//   anything else                  it succeeds.
// A conversion reports progress twice, writes "OUTPUTDATA" with what it was given and a
// translated response text ("psample" is its module name).
//
// "STEPFILE" has the option page "PSAMPLEPAGE" with the text option "pair". updateOptionPages
// (mzITranslatorDialogExt) writes the arguments it was given into that option ("infmt inmode ->
// outfmt outmode"); it answers 1 when the list lacks the page, and throws for a negative output
// mode.
#pragma once

#include "translator/mzITranslatorDialogExt.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorPlugin.h"

class PSamplePlugin final
    : public translatorPluginT<PSamplePlugin, mzITranslatorPluginV1, mzITranslatorDialogExt> {
 public:
  static constexpr const char* moduleName = "psample";
  // The response texts (German source texts, translated in the module's context) and a progress
  // text that no catalog holds.
  static constexpr const char* doneText = "Umwandlung beendet.";
  static constexpr const char* failedText = "Umwandlung fehlgeschlagen.";
  static constexpr const char* progressText = "Halbzeit";
  static constexpr const char* pageId = "PSAMPLEPAGE";
  static constexpr const char* pairOption = "pair";

  [[nodiscard]] unsigned getCaps(metaTreePtrT& outptr) override;
  [[nodiscard]] unsigned testPrecondition(metaTreePtrT& inout, int& ok) override;
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;

  [[nodiscard]] unsigned updateOptionPages(const mzComStringC& infmt, int inmode, const mzComStringC& outfmt,
                                           int outmode, metaTreePtrT pages,
                                           const mzComPtrC& manager) override;
};
