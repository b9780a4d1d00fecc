// The translator plug-in of the library u3dout. Three conversions:
// - "ASM3D" to "U3D": the catalog's mesh assembly (a variant of the meta type "refHandle<AssMainC>"
//   in INPUTDATA) as a U3D file at OUTPUTLOCATION;
// - "ASM3D" to "U3DMETA": the U3D file written as "temp.u3d" in a new private folder below the
//   resolved "$TEMP", and OUTPUTDATA the metadata U3DMETA (mU3DMeta.h) with that path and the
//   assembly's corners;
// - "U3DFILE" to "MESH": the U3D file named in INPUTDATA read back, and OUTPUTDATA a variant of
//   the meta type "refHandle<FEMeshAssemblyC>" with the mesh assembly (without parts when the
//   file cannot be read).
// The exports retrieve the triangle meshes with the post actions of the job's thread mode, when it
// is positive (a thread action and the cuts of "CUTPAGE"), and hand them to the U3D exporter with
// the installation's "$TAVORIN/libs/x86/32/translators/u3dout.cfg". A conversion answers 0 when it
// succeeded; 1 for a failed export, an input without an assembly, a file that cannot be imported
// (the empty assembly is still stored), an exception ("unknown exception") and a model with a
// coordinate a U3D file cannot hold, each with a response text. The library runs its conversions
// one at a time: every "U3DMETA" export replaces the folder of the one before.
//
// The thread page is offered only when the library's own configuration file (its path with the
// extension "cfg") sets "ThreadInDialog" in block "Custom".
#pragma once

#include "translator/mzITranslatorDialogExt.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorPlugin.h"

class Pu3dPlugin final : public translatorPluginT<Pu3dPlugin, mzITranslatorPluginV1, mzITranslatorDialogExt> {
 public:
  static constexpr const char* className = "Pu3dPlugin";

  [[nodiscard]] unsigned getCaps(metaTreePtrT& outptr) override;
  [[nodiscard]] unsigned testPrecondition(metaTreePtrT& inout, int& ok) override;
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;
  [[nodiscard]] unsigned updateOptionPages(const mzComStringC& infmt, int inmode, const mzComStringC& outfmt,
                                           int outmode, metaTreePtrT pages,
                                           const mzComPtrC& manager) override;
};
