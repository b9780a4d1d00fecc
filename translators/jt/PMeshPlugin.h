// The translator plug-in of the library jtout: the catalog's mesh assembly ("ASM3D", a variant of
// the meta type "refHandle<AssMainC>" in INPUTDATA) as a JT file at OUTPUTLOCATION. A conversion
// retrieves the triangle meshes with the job's thread and cut options (pages "THREADPAGE" and
// "CUTPAGE") as post actions and writes them with the JT scene writer. It answers 0 when the file
// was written; 1 for another format, an input without an assembly, an assembly not valid for 3D
// export, and a file that cannot be written, with a response text except for the invalid
// assembly. The thread page is offered only when the library's own configuration file (its path
// with the extension "cfg") sets "ThreadInDialog" in block "Custom".
#pragma once

#include "translator/mzITranslatorDialogExt.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorPlugin.h"

class PMeshPlugin final
    : public translatorPluginT<PMeshPlugin, mzITranslatorPluginV1, mzITranslatorDialogExt> {
 public:
  static constexpr const char* className = "PMeshPlugin";

  [[nodiscard]] unsigned getCaps(metaTreePtrT& outptr) override;
  [[nodiscard]] unsigned testPrecondition(metaTreePtrT& inout, int& ok) override;
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;
  [[nodiscard]] unsigned updateOptionPages(const mzComStringC& infmt, int inmode, const mzComStringC& outfmt,
                                           int outmode, metaTreePtrT pages,
                                           const mzComPtrC& manager) override;
};
