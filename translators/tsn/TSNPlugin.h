// The translator plug-in of the library tsnout: a 2D drawing of the neutral model ("META2DV2")
// as a TSN text file or a TSZ archive of it (tsnWriter.h). The output format's name chooses the
// form, without regard to case; OUTPUTLOCATION is the file to write. A conversion answers 0 when
// the file was written, 1 otherwise (another format, an input that cannot be read, a file that
// cannot be written); it sets no response text and reports no progress.
#pragma once

#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorPlugin.h"

class TSNPlugin final : public translatorPluginT<TSNPlugin, mzITranslatorPluginV1> {
 public:
  static constexpr const char* className = "TSNPlugin";

  [[nodiscard]] unsigned getCaps(metaTreePtrT& outptr) override;
  [[nodiscard]] unsigned testPrecondition(metaTreePtrT& inout, int& ok) override;
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;
};
