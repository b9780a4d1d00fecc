/*
 * Reads a job's input and options for a mesh export and checks that its numbers fit the output.
 * The input node yields the assembly handle; the transfer pages yield post actions, which stepsOf
 * strings together for the mesh retrieval. Missing pages and options read as 0, so that absent
 * settings mean no thread mode and no cuts. The thread page depends on a configuration file found
 * beside the module that holds this code.
 */
#include "translators/jt/meshJob.h"

#include <QMetaType>
#include <QVariant>

#include "QuilCadSystem/mzModule.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/qt/mzComVariantQt.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "finitecheck/finiteModel.h"
#include "geomcore/FETriMesh.h"
#include "geomcore/mHalfQuaterCutOptionsAttrC.h"
#include "geomcore/mThreadOptionsAttrC.h"
#include "quilcore/PConfig.h"
#include "quilcore/PPathName.h"

// Needed before qRegisterMetaType and value() are used with the handle type; it specialises a Qt
// template and so stands outside every namespace.
Q_DECLARE_METATYPE(refHandle<AssMainC>)

namespace {

mzComStringC text(const char* value) { return mzComStringC(value); }

// The type id under which the catalog hands its assembly over; registered on first use.
int assemblyMetaType() {
  // The static local registers the type once, on the first call, and later calls reuse the id.
  static const int id = qRegisterMetaType<refHandle<AssMainC>>("refHandle<AssMainC>");
  return id;
}

// The value of an option of a page, 0 for a missing page or option.
double optionValue(const mDllIfaceOptionPageC& page, const char* name) {
  if (!page.getThis()) return 0.0;
  const mDllIfaceOptItemC item = page.getOption(text(name));
  return item.getThis() ? item.getValue() : 0.0;
}

}  // namespace

namespace meshjob {

refHandle<AssMainC> assemblyOf(metaTreePtrT input) {
  if (!input) return refHandle<AssMainC>();
  const QVariant value = variant(metaTreeApiC::getVariant(input));
  // Compares the exact type first, because value() on another type would try a conversion or
  // answer a default handle.
  if (value.userType() != assemblyMetaType()) return refHandle<AssMainC>();
  return value.value<refHandle<AssMainC>>();
}

int threadMode(const mDllIfaceLocalOptionPagesC& pages) {
  const mzComStringC thread = text(mThreadOptionsAttrC::classKey);
  return pages.hasPage(thread) ? static_cast<int>(optionValue(pages.findPage(thread), "threadModus")) : 0;
}

void appendCutActions(const mDllIfaceLocalOptionPagesC& pages,
                      std::vector<std::unique_ptr<PartPostAction>>& actions) {
  const mDllIfaceOptionPageC cut = pages.findPage(text(mHalfQuaterCutOptionsAttrC::classKey));
  // Without a cut page every option reads as 0, so the function ends here and adds nothing. A
  // second cut without the first is ignored for the same reason.
  if (optionValue(cut, "useCut1") == 0.0) return;
  // The second cut starts from the first one's points.
  Point3D first(0, 0, 0);
  Point3D second(0, 0, 0);
  mHalfQuaterCutOptionsAttrC::getHyperplaneFromInput(static_cast<int>(optionValue(cut, "cutAxis1")),
                                                     optionValue(cut, "moveAxis1"), first, second);
  actions.push_back(std::make_unique<PartPostActionCut>(first, second));
  if (optionValue(cut, "useCut2") == 0.0) return;
  mHalfQuaterCutOptionsAttrC::getHyperplaneFromInput(static_cast<int>(optionValue(cut, "cutAxis2")),
                                                     optionValue(cut, "moveAxis2"), first, second);
  actions.push_back(std::make_unique<PartPostActionCut>(first, second));
}

PartPostHistoryStepsC stepsOf(const std::vector<std::unique_ptr<PartPostAction>>& actions) {
  PartPostHistoryStepsC steps;
  // Only the raw pointer is passed on: the vector keeps ownership and must live as long as the
  // steps are used.
  for (const std::unique_ptr<PartPostAction>& action : actions) steps.addPostAction(action.get());
  return steps;
}

void addCutPage(const mOutFormatItemC& output) {
  const mDllIfaceOptionPageC page = output.getOptions().getTransferOptions().addPage(
      text(mHalfQuaterCutOptionsAttrC::getClassKey()), text(""));
  // Built for what its constructor does to the page; the object itself is not used afterwards.
  const mHalfQuaterCutOptionsAttrC cut(page, 0);
}

PString configurationPath() {
  wchar_t buffer[4096] = {};
  // The function's own address selects the module whose path is asked for, so a plug-in that links
  // this code gets its own path and not the host program's.
  QuilCoreGetModuleFileName(reinterpret_cast<const void*>(&configurationPath), buffer, 4096);
  PPathName path{PString(buffer)};
  path.ReplaceExtension(PString("cfg"));
  return path.native();
}

unsigned updateThreadPage(metaTreePtrT pages) noexcept {
  try {
    const PConfig config(configurationPath(), true);
    // A missing key reads as "0", which keeps the thread page out of the dialog.
    const bool threadInDialog = config(PString("ThreadInDialog"), PString("Custom"), PString("0")).GetBool();
    const mDllIfaceOptionPageListBaseC list(pages, false);
    const mzComStringC thread = text(mThreadOptionsAttrC::classKey);
    if (!threadInDialog) {
      if (list.hasPage(thread)) (void)list.delPage(thread);
      return 0;
    }
    const mDllIfaceOptionPageC page = mThreadOptionsAttrC::create(1);
    // Works on the page before it joins the list.
    const mThreadOptionsAttrC items(page, 1);
    (void)list.addPageIfMissing(page);
  } catch (...) {
  }
  // Reached after an exception too: the dialog then keeps the pages as they stand at that moment.
  return 0;
}

}  // namespace meshjob

// Goes through the parts in order and stops at the first number that fails: the placement first,
// then the points, then the normals. The placement comes first because it needs no mesh retrieval.
QString meshjob::unwritableCoordinateIn(const FEMeshAssemblyC& assembly) {
  constexpr numberRangeE range = numberRangeE::singlePrecision;
  for (const refHandle<FEMeshPartC>& part : assembly.GetParts()) {
    const QString owner = QStringLiteral("the part \"%1\"").arg(part->GetName().toQString());
    const Math3DMatrix& placement = part->GetMatrix();
    for (const auto& row : placement) {
      for (const double value : row) {
        if (!writableNumber(value, range)) return unwritableNumberText(owner, value, range);
      }
    }
    // A fresh mesh for each part, so that the lists hold this part's vertices alone and the
    // refusal names the right owner.
    FETriMesh mesh(16384);
    part->GetTriMesh(mesh);
    for (FETriMeshVertexListC* list : {&mesh.GetPointList(), &mesh.GetNormalList()}) {
      list->StartIteration();
      while (const FETriMeshVertexC* vertex = list->NextIteration()) {
        for (const double value : {vertex->GetX(), vertex->GetY(), vertex->GetZ()}) {
          if (!writableNumber(value, range)) return unwritableNumberText(owner, value, range);
        }
      }
    }
  }
  return {};
}
