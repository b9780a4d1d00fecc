// The translator plug-in of the library skpout: a mesh document ("MESH": one mesh part or one
// mesh assembly) as a SketchUp model file (skpModelWriter.h). Its options are ini entries of the
// custom data: AddLibPath, the folder of the writer library; GLOBALROT, up to three angles in
// degrees (x, y, z), each followed by a comma; ADJUSTPOS, an integer that moves the model to a
// stored minimum y of 0 when it is not 0. A conversion answers 0 when the file at OUTPUTLOCATION
// was written and 1 otherwise; it sets no response text and reports no progress. It leaves the
// process's working folder alone.
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorPlugin.h"

class PSketchupPlugin final : public translatorPluginT<PSketchupPlugin, mzITranslatorPluginV1> {
 public:
  static constexpr const char* className = "PSketchupPlugin";

  [[nodiscard]] unsigned getCaps(metaTreePtrT& outptr) override;
  [[nodiscard]] unsigned testPrecondition(metaTreePtrT& inout, int& ok) override;
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;
};

// The angles of a GLOBALROT text: a value counts only when a comma follows it, at most three
// (x, y, z); an empty value stays 0.
struct skpRotationS {
  double x = 0;
  double y = 0;
  double z = 0;
};
skpRotationS parseSkpRotation(const mzComStringC& text);
