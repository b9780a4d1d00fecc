/*
 * Runs a conversion from the catalog's mesh assembly to a JT file and describes the formats and
 * option pages to the host. convertMetaTree turns the transfer options into post actions,
 * retrieves the meshes through them, checks their numbers and hands them to the writer. Refusals
 * and errors reach the host as a response text in the context together with the answer 1. The
 * option pages themselves are handled in meshjob.
 */
#include "PMeshPlugin.h"

#include <QString>

#include <memory>
#include <vector>

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/qt/mzComStringQt.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "geomcore/AssMainC.h"
#include "quilcore/PProgress.h"
#include "translator/translatorPluginStart.h"
#include "translator/translatorQuery.h"
#include "translators/jt/JtMeshWriterC.h"
#include "translators/jt/meshJob.h"

namespace {

mzComStringC text(const char* value) { return mzComStringC(value); }

// A user text in the module's translation context.
mzComStringC tr(const char* source) { return mzComStringC::translate(text(source), text("jtout")); }

}  // namespace

// The library's start.
extern const int jtoutStarted;
// Its initialisation runs the plug-in start while the library loads. The extern declaration above
// gives the constant external linkage, which a const at namespace scope lacks otherwise.
const int jtoutStarted = translatorPluginStart<PMeshPlugin>(PMeshPlugin::className);

unsigned PMeshPlugin::getCaps(metaTreePtrT& outptr) {
  try {
    const mDllInterfaceC description = mDllInterfaceC::create(0);
    (void)description.setInfo(text("Mesh Remote Interface"), text("1.0"),
                              text("Remote Part generation mesh formats (JT)"), text(__DATE__ ":" __TIME__));
    const mIoPairC pair = description.addNativeInput(text("ASM3D"), text(""), text(""), text(""), text(""));
    const mOutFormatItemC output =
        pair.addFileOutput(text("JT"), text("MESH"), text("jt"), text("exportdefault.bmp"), text("JT"));
    meshjob::addCutPage(output);
    // Assigned last, so that an exception on the way leaves the caller's pointer as it was.
    outptr = description.getThis();
    return 0;
  } catch (...) {
    return 1;
  }
}

unsigned PMeshPlugin::testPrecondition(metaTreePtrT&, int& ok) {
  ok = 1;
  return 0;
}

unsigned PMeshPlugin::updateOptionPages(const mzComStringC&, int, const mzComStringC&, int,
                                        metaTreePtrT pages, const mzComPtrC&) {
  return meshjob::updateThreadPage(pages);
}

unsigned PMeshPlugin::convertMetaTree(const metaTreePtrT& opts, const mzComPtrT<mzITranslatorProgress>&) {
  if (!opts) return 1;
  const mDllIfaceExecuteIOC context(opts, false);
  try {
    // Upper case lets "jt" pass the comparison with "JT" below.
    const PString output(toQString(context.getName()).toUpper());
    if (context.getInName() != text("ASM3D") || !(output == "JT")) {
      context.setResponseText(tr("Diese Konvertierung bietet das Modul nicht an"));
      return 1;
    }
    // The thread action comes on every conversion, also with mode 0.
    const mDllIfaceLocalOptionPagesC pages = context.getCustomData().getOptions().getTransferOptions();
    // Owns the actions; the steps below only borrow them, so this vector must outlive the mesh
    // retrieval.
    std::vector<std::unique_ptr<PartPostAction>> actions;
    actions.push_back(std::make_unique<PartPostActionThread>(meshjob::threadMode(pages)));
    meshjob::appendCutActions(pages, actions);
    const PartPostHistoryStepsC steps = meshjob::stepsOf(actions);

    const refHandle<AssMainC> assembly = meshjob::assemblyOf(context.getInputData());
    if (assembly.isNull()) {
      context.setResponseText(tr("Die Eingabe enthaelt keine Baugruppe"));
      return 1;
    }
    // The mesh retrieval counts as the first 50 of 100.
    PProgress progress(0, 100, 50, false);
    const refHandle<FEMeshAssemblyC> meshes = assembly->GetTriangleMesh(steps);
    progress.nextStep();
    // The one refusal inside the try block that sets no response text.
    if (!assembly->CheckIfValidExport3D()) return 1;
    // Checked before the writer is made, so that a refused number never touches the output
    // location.
    if (const QString refused = meshes.isNull() ? QString() : meshjob::unwritableCoordinateIn(*meshes);
        !refused.isEmpty()) {
      context.setResponseText(mzComStringFromQString(refused));
      return 1;
    }

    JtMeshWriterC writer(toQString(context.getOutputLocation()));
    if (!writer.writeAssembly(*meshes)) {
      mzComStringC response = tr("Die JT-Datei kann nicht geschrieben werden");
      if (!writer.failure().isEmpty()) (response += ": ") += mzComStringFromQString(writer.failure());
      context.setResponseText(response);
    }
    // A failed write has set a response text above, so the text alone decides between 0 and 1.
    return context.getResponseText().isEmpty() ? 0 : 1;
  } catch (...) {
    context.setResponseText(text("unknown exception"));
    return 1;
  }
}
