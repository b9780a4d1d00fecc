/*
 * Runs the supplier branches report from the options dialog to the viewer. The selection is
 * reduced to catalog items, each is wrapped in a group with the ticked countries, and the tree of
 * these groups goes to the report writer. No branch is looked up while the tree is built; that
 * happens when the page objects from addUserObjects resolve the templates.
 */
#include "purchasing/SupplierBranchSearchC.h"

#include <QApplication>

#include "geomcore/IndexTreeC.h"
#include "geomcore/PStaticHtml.h"
#include "items/IndexTreeDisplayItemChildrenRangeC.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "manager/ReportDataC.h"
#include "manager/reportkitTexts.h"
#include "pages/ReportWriterC.h"
#include "purchasing/SupplierBranchPageObjects.h"
#include "purchasing/countryClassSystem.h"
#include "purchasing/dlgSupplierBranchOptions.h"
#include "quilcore/PMessage.h"
#include "quilcore/PProgress.h"
#include "viewer/dlgSearchResultsC.h"

namespace {

const char classId[] = "SupplierBranch";

}  // namespace

SupplierBranchSearchC::~SupplierBranchSearchC() = default;

PString SupplierBranchSearchC::getDisplayName() const { return reportkitTr("Lieferantenstandorte"); }

PString SupplierBranchSearchC::getClassId() const { return PString(classId); }

PString SupplierBranchSearchC::getGroup() const { return reportkitTr("Vendrium"); }

// Groups and categories are walked through and not listed themselves. The recursion ends at any
// other node, which is either taken or dropped.
void collectSupplierCatalogs(const PRefPtr<IndexTreeDisplayItemI>& item,
                             QList<PRefPtr<IndexTreeDisplayItemI>>& list) {
  if (!item) return;
  const PRefPtr<IndexTreeNodeC> node = item->getNode();
  if (!node) return;
  if (node->isGroup() || node->isCategory()) {
    const PRefPtr<IndexTreeDisplayItemListC> children = item->getChildList(IndexTreeDisplayItemI::childsAll);
    for (int i = 0; children && i < children->count(); ++i)
      collectSupplierCatalogs(children->getItem(i), list);
    return;
  }
  const IndexTreeNodeC* parent = node->getParent();
  // An item deeper inside a catalog, neither a root nor directly under a group, is dropped without
  // a message.
  if (!node->isCatalogRoot() && !(parent && parent->isGroup())) return;
  // Compares item objects, not nodes: two different items of the same node would both be listed.
  for (const PRefPtr<IndexTreeDisplayItemI>& listed : list)
    if (listed.data() == item.data()) return;
  list.append(item);
}

void SupplierBranchSearchC::generate(PRefPtr<IndexTreeNodeC> node, int /*lineId*/, int /*unused*/,
                                     PRefPtr<GeomIndexSettingsC> /*settings*/,
                                     AssemblyDistributor* distributor, FileTreeGroup* group,
                                     QWidget* parent) {
  IndexTreeC* tree = IndexTreeC::instance();
  // Checked before the dialog opens, since the countries to tick are classes of this
  // classification.
  if (!tree->getClassSystemSettings(byCountryPath())) {
    PMessage::Show(reportkitTr("Sie müssen die By-Country Klassifikation installiert haben, um die "
                               "Lieferantenstandorte-Berichte erstellen zu können!"),
                   16);
    return;
  }
  dlgSupplierBranchOptions dialog(parent, Qt::WindowFlags());
  dialog.setIndexNode(node);
  if (dialog.exec() != QDialog::Accepted) return;

  const QList<PRefPtr<IndexTreeDisplayItemI>> countries = dialog.getCheckedCountries();
  QList<PRefPtr<IndexTreeDisplayItemI>> catalogs;
  // Selections may overlap, such as a group together with a catalog in it. All share one list, so
  // a catalog reached twice through the same item object gets one group.
  for (const PRefPtr<IndexTreeDisplayItemI>& selected : dialog.getSelection())
    collectSupplierCatalogs(selected, catalogs);

  PProgress progress(0, 5, 1, false);
  progress.setRange(0, 1);
  // The tree has three levels: this root, one group per catalog, and the countries below each
  // group. The page objects rely on that shape.
  const PRefPtr<IndexTreeDisplayItemChildrenRangeC> root(new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
  for (const PRefPtr<IndexTreeDisplayItemI>& catalog : catalogs) {
    const PRefPtr<IndexTreeDisplayItemCustomSourcesC> catalogGroup(new IndexTreeDisplayItemCustomSourcesC());
    setDisplayMark(catalogGroup.data(), true);
    // The catalog must be the first source, because the page objects take source 0 as the group's
    // catalog.
    catalogGroup->addSource(catalog);
    // The same country items stand in every group.
    for (const PRefPtr<IndexTreeDisplayItemI>& country : countries) catalogGroup->addChild(country);
    root->addChild(PRefPtr<IndexTreeDisplayItemI>(catalogGroup.data()));
  }
  progress.nextStep();
  // Lets pending window events, such as repaints, be handled before the writing starts.
  QApplication::processEvents();
  progress.setRange(1, 5);

  ReportDataC data;
  data.setProperty("name", dialog.getReportName());
  data.setProperty("ReportClass", getClassId().toQString());
  const PRefPtr<IndexTreeNodeC> indexNode(
      tree->findNode(QStringLiteral("cat"), IndexTreeC::searchByTreePath));
  data.setIndexNode(indexNode);
  ReportWriterC writer;
  const PString path = writer.writeReport(PString(dialog.getReportName()), root, indexNode, getClassId(),
                                          false, false, distributor, &data);
  // An empty path means that no report was stored. The reason is then asked from the same writer,
  // so the writer has to outlive the call.
  if (path.toQString().isEmpty()) {
    showReportNotStored(writer.failure(), false);
  } else {
    (void)openReportViewer(path.toQString(), getClassId(), group, parent, distributor);
  }
}

void SupplierBranchSearchC::addUserObjects(ReportDataC*, PStaticHtml* engine,
                                           QList<PStaticUserObjBase*>& objects) {
  // The objects belong to the engine, so nothing here deletes them. Each call makes a new set, and
  // with it empty caches that do not carry over to another engine.
  objects.append(new CountriesLoopC(engine));
  objects.append(new ClassesLoopC(engine));
  objects.append(new InstanceLoopC(engine));
  objects.append(new SupplierBranchValueEvaluatorC(engine));
}

QObject* SupplierBranchSearchC::createScriptObject(QObject*) { return nullptr; }

ReportGeneratorI* createSupplierBranchSearch() { return new SupplierBranchSearchC(); }
