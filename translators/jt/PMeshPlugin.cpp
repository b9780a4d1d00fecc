#include "PMeshPlugin.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include "QuilCadSystem/mzModule.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/qt/mzComStringQt.h"
#include "QuilCore/qt/mzComVariantQt.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/dlliface/mDllInterface.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "geomcore/AssMainC.h"
#include "geomcore/mHalfQuaterCutOptionsAttrC.h"
#include "geomcore/mThreadOptionsAttrC.h"
#include "quilcore/PConfig.h"
#include "quilcore/PPathName.h"
#include "quilcore/PProgress.h"
#include "translator/translatorPluginStart.h"
#include "translator/translatorQuery.h"
#include "translators/jt/JtMeshWriterC.h"

Q_DECLARE_METATYPE(refHandle<AssMainC>)

namespace {

mzComStringC text(const char* value) { return mzComStringC(value); }

// A user text in the module's translation context.
mzComStringC tr(const char* source) { return mzComStringC::translate(text(source), text("jtout")); }

// The type id under which the catalog hands its assembly over; registered on first use.
int assemblyMetaType() {
  static const int id = qRegisterMetaType<refHandle<AssMainC>>("refHandle<AssMainC>");
  return id;
}

// The assembly in the variant of the INPUTDATA node; empty for any other content.
refHandle<AssMainC> assemblyOf(metaTreePtrT input) {
  if (!input) return refHandle<AssMainC>();
  const QVariant value = variant(metaTreeApiC::getVariant(input));
  if (value.userType() != assemblyMetaType()) return refHandle<AssMainC>();
  return value.value<refHandle<AssMainC>>();
}

// The value of an option of a page, 0 for a missing page or option.
double optionValue(const mDllIfaceOptionPageC& page, const char* name) {
  if (!page.getThis()) return 0.0;
  const mDllIfaceOptItemC item = page.getOption(text(name));
  return item.getThis() ? item.getValue() : 0.0;
}

// The post actions of the job's thread and cut options, in the order thread, cut 1, cut 2.
std::vector<std::unique_ptr<PartPostAction>> postActions(const mDllIfaceLocalOptionPagesC& pages) {
  std::vector<std::unique_ptr<PartPostAction>> actions;
  const int mode =
      pages.hasPage(text(mThreadOptionsAttrC::classKey))
          ? static_cast<int>(optionValue(pages.findPage(text(mThreadOptionsAttrC::classKey)), "threadModus"))
          : 0;
  actions.push_back(std::make_unique<PartPostActionThread>(mode));
  const mDllIfaceOptionPageC cut = pages.findPage(text(mHalfQuaterCutOptionsAttrC::classKey));
  if (optionValue(cut, "useCut1") == 0.0) return actions;
  // The second cut starts from the first one's points.
  Point3D first(0, 0, 0);
  Point3D second(0, 0, 0);
  mHalfQuaterCutOptionsAttrC::getHyperplaneFromInput(static_cast<int>(optionValue(cut, "cutAxis1")),
                                                     optionValue(cut, "moveAxis1"), first, second);
  actions.push_back(std::make_unique<PartPostActionCut>(first, second));
  if (optionValue(cut, "useCut2") == 0.0) return actions;
  mHalfQuaterCutOptionsAttrC::getHyperplaneFromInput(static_cast<int>(optionValue(cut, "cutAxis2")),
                                                     optionValue(cut, "moveAxis2"), first, second);
  actions.push_back(std::make_unique<PartPostActionCut>(first, second));
  return actions;
}

// The library's own configuration file: its path with the extension "cfg".
PString configurationPath() {
  wchar_t buffer[4096] = {};
  QuilCoreGetModuleFileName(reinterpret_cast<const void*>(&configurationPath), buffer, 4096);
  PPathName path{PString(buffer)};
  path.ReplaceExtension(PString("cfg"));
  return path.native();
}

}  // namespace

// The library's start.
extern const int jtoutStarted;
const int jtoutStarted = translatorPluginStart<PMeshPlugin>(PMeshPlugin::className);

unsigned PMeshPlugin::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  return translatorQueryInterface<PMeshPlugin, mzITranslatorPluginV1, mzITranslatorDialogExt>(this, iid, out);
}

unsigned PMeshPlugin::getCaps(metaTreePtrT& outptr) {
  try {
    const mDllInterfaceC description = mDllInterfaceC::create(0);
    (void)description.setInfo(text("Mesh Remote Interface"), text("1.0"),
                              text("Remote Part generation mesh formats (JT)"), text(__DATE__ ":" __TIME__));
    const mIoPairC pair = description.addNativeInput(text("ASM3D"), text(""), text(""), text(""), text(""));
    const mOutFormatItemC output =
        pair.addFileOutput(text("JT"), text("MESH"), text("jt"), text("exportdefault.bmp"), text("JT"));
    const mDllIfaceOptionPageC page = output.getOptions().getTransferOptions().addPage(
        text(mHalfQuaterCutOptionsAttrC::getClassKey()), text(""));
    const mHalfQuaterCutOptionsAttrC cut(page, 0);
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
  try {
    const PConfig config(configurationPath(), true);
    const bool threadInDialog = config(PString("ThreadInDialog"), PString("Custom"), PString("0")).GetBool();
    const mDllIfaceOptionPageListBaseC list(pages, false);
    const mzComStringC thread = text(mThreadOptionsAttrC::classKey);
    if (!threadInDialog) {
      if (list.hasPage(thread)) (void)list.delPage(thread);
      return 0;
    }
    const mDllIfaceOptionPageC page = mThreadOptionsAttrC::create(1);
    const mThreadOptionsAttrC items(page, 1);
    (void)list.addPageIfMissing(page);
  } catch (...) {
  }
  return 0;
}

unsigned PMeshPlugin::convertMetaTree(const metaTreePtrT& opts, const mzComPtrT<mzITranslatorProgress>&) {
  if (!opts) return 1;
  const mDllIfaceExecuteIOC context(opts, false);
  try {
    const PString output(toQString(context.getName()).toUpper());
    if (context.getInName() != text("ASM3D") || !(output == "JT")) {
      context.setResponseText(tr("Diese Konvertierung bietet das Modul nicht an"));
      return 1;
    }
    const std::vector<std::unique_ptr<PartPostAction>> actions =
        postActions(context.getCustomData().getOptions().getTransferOptions());
    PartPostHistoryStepsC steps;
    for (const std::unique_ptr<PartPostAction>& action : actions) steps.addPostAction(action.get());

    const refHandle<AssMainC> assembly = assemblyOf(context.getInputData());
    if (assembly.isNull()) {
      context.setResponseText(tr("Die Eingabe enthaelt keine Baugruppe"));
      return 1;
    }
    PProgress progress(0, 100, 50, false);
    const refHandle<FEMeshAssemblyC> meshes = assembly->GetTriangleMesh(steps);
    progress.nextStep();
    if (!assembly->CheckIfValidExport3D()) return 1;

    JtMeshWriterC writer(toQString(context.getOutputLocation()));
    if (!writer.writeAssembly(*meshes))
      context.setResponseText(tr("Die JT-Datei kann nicht geschrieben werden"));
    return context.getResponseText().isEmpty() ? 0 : 1;
  } catch (...) {
    context.setResponseText(text("unknown exception"));
    return 1;
  }
}
