// The translator plug-in of the library nemout: mesh documents ("MESH", output formats
// "ALLPLANXML3D" and "NEM3D") and 2D documents ("META2DV2", "ALLPLANXML2D") as Allplan NOI XML
// files (noiWriter.h). For a mesh document it asks the running catalog host for the active
// document's classification and its 2D views (nemHost.h). A conversion answers 0 when the file
// was written whole, 1 otherwise (another format, a file that cannot be written, a failure on the
// way); a file that is not written whole is not left behind.
#pragma once

#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorPlugin.h"

class PNemPlugin final : public translatorPluginT<PNemPlugin, mzITranslatorPluginV1> {
 public:
  static constexpr const char* className = "PNemPlugin";

  [[nodiscard]] unsigned getCaps(metaTreePtrT& outptr) override;
  [[nodiscard]] unsigned testPrecondition(metaTreePtrT& inout, int& ok) override;
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;
};
