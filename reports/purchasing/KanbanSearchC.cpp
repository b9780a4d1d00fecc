/*
 * Runs the kanban report from the options dialog to the viewer. generate checks the ERP access,
 * takes the supplier and the catalogs from the dialog, loads the supplier's part list and gathers
 * the projects with collectErpProjects. searchProject then goes through one project table at a
 * time and hands each match to addLine, which files it under its classification. The groups and
 * counters build up in one searchS, which generate reads only after the loop, to fill the report
 * data and to give the writer its root. The two methods at the end supply the objects that
 * summarize and render such a report.
 */
#include "purchasing/KanbanSearchC.h"

#include <QCoreApplication>
#include <QHash>

#include "QuilCore/loader/mzComObjPtr.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/IndexTreeNodeListC.h"
#include "geomcore/PStaticHtml.h"
#include "geomcore/QuilTab.h"
#include "geomcore/prxLinkDbIfaceC.h"
#include "items/IndexTreeDisplayItemChildrenRangeC.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/displayKeys.h"
#include "manager/ReportDataC.h"
#include "manager/reportkitTexts.h"
#include "pages/FixedTextProgressObserverC.h"
#include "pages/ReportWriterC.h"
#include "purchasing/KanbanPartList.h"
#include "purchasing/KanbanReportSummaryGeneratorC.h"
#include "purchasing/dlgKanbanOptionsC.h"
#include "purchasing/kanbanSuppliers.h"
#include "quilcore/PMessage.h"
#include "quilcore/PProgress.h"
#include "quilgui/PTaskbarProgressObserver.h"
#include "viewer/dlgSearchResultsC.h"

namespace {

// The same id goes into the property "ReportClass", to the writer and to the viewer.
const char classId[] = "Kanban";

// The part table's ERP variable set of a line, as the ERP link asks for it.
constexpr int erpVarsetKind = 3900;

// What the run needs of the ERP link: its table module and the part table variable of the PDM
// number. Not usable without a link, main module, valid login or the field "ERP_PDM_NUMBER".
struct erpAccessS {
  // Held for the whole search, because tables is a plain pointer obtained from this link.
  mzComObjPtrT<prxLinkDbIfaceC> link;
  PLinkDbTableModuleC* tables = nullptr;
  PString pdmVariable;
  bool usable = false;
};

// An early return can leave the link already set, so a caller has to go by usable alone; it is set
// last, once the PDM field has been found.
erpAccessS erpAccess() {
  erpAccessS access;
  access.link = IndexTreeC::instance()->getLinkDbIface();
  PLinkDbC* main = access.link ? access.link->getMainModule() : nullptr;
  if (!main || !main->isLoginValid()) return access;
  const PLinkDbFieldInfoListC* fields = main->getLinkDbFields();
  const PLinkDbFieldInfoC* pdm = fields ? fields->getItemByName(PString("ERP_PDM_NUMBER")) : nullptr;
  if (!pdm) return access;
  access.tables = access.link->getTableModule();
  access.pdmVariable = PString(pdm->getVarName());
  access.usable = true;
  return access;
}

// What the search found: the groups under the root and the two counters.
struct searchS {
  PRefPtr<IndexTreeDisplayItemChildrenRangeC> root{new IndexTreeDisplayItemChildrenRangeC(0, 0, true)};
  QHash<QString, PRefPtr<IndexTreeDisplayItemCustomSourcesC>> groups;  // classification -> group
  // Counts the table lines with a PDM number, whether or not the supplier lists them.
  // partsWithMatches goes up at most once for each of these, also when several rows of the part
  // list fit, so it cannot exceed this counter.
  int searchedParts = 0;
  int partsWithMatches = 0;
};

// The result line of a table line, in the group of its project's classification.
void addLine(searchS& search, const PRefPtr<IndexTreeNodeC>& project, const QuilTabDAInfo& record,
             const PString& pdmNumber, const KanbanPartListEntry& entry) {
  const PRefPtr<IndexTreeDisplayItemI> line(new IndexTreeDisplayItemC(project.operator->()));
  line->setDisplayValue(displayIndex("ERP_PDM_NUMBER"), pdmNumber.toQString());
  line->setDisplayValue(displayIndex("SUPPLIER_ID"), entry.supplierId);
  line->setDisplayValue(displayIndex(displayKeys::lineId), record.lineId);
  line->setDisplayValue(displayIndex(displayKeys::subLineId), record.lineIdLow);
  const QString classification = project->getClassification();
  // QHash::value gives a null pointer for a classification not met before, and that opens a new
  // group. Matches of the classifications A, B, A make two groups: A with two lines and B with
  // one.
  PRefPtr<IndexTreeDisplayItemCustomSourcesC> group = search.groups.value(classification);
  if (!group) {
    group = PRefPtr<IndexTreeDisplayItemCustomSourcesC>(new IndexTreeDisplayItemCustomSourcesC());
    setDisplayMark(group.operator->(), true);
    // Only the line that opens the group becomes its source; like the later ones it is also added
    // as a child below.
    group->addSource(line);
    search.groups.insert(classification, group);
    search.root->addChild(PRefPtr<IndexTreeDisplayItemI>(group.operator->()));
  }
  group->addChild(line);
}

// The lines of a project's part table that carry a PDM number and stand in the part list.
void searchProject(searchS& search, const PRefPtr<IndexTreeNodeC>& project, const erpAccessS& erp,
                   const KanbanPartListIndex& partList) {
  QuilTab* table = project->getQuilTab();
  if (!table) return;
  // The table module gets the table first; the variable lookup and the reads below work on the
  // table as the module leaves it.
  erp.tables->onQuilTableLoaded(table, 0);
  // The position of the variable belongs to this table, so it is looked up again for each project.
  // Without the variable no line can have a PDM number, and the project adds nothing to the
  // counters.
  const int varno = table->FindVarnoByName(erp.pdmVariable);
  if (varno == -1) return;
  for (int i = 0; i < table->CountDA(); ++i) {
    const QuilTabDAInfo* record = table->GetDAInfo(i);
    // Records passed over here, like lines with an empty PDM number, are left out of searchedParts
    // too.
    if (!record || record->flag == 0 || record->lineIdLow == -1) continue;
    const PString pdmNumber = table->GetVarValue(varno, i, false, false, false);
    if (pdmNumber.toQString().isEmpty()) continue;
    ++search.searchedParts;
    // The sub id takes no part in this lookup: table lines of one project with the same line id
    // get the same candidates, and the variable set decides between them.
    const QList<KanbanPartListEntry> entries =
        findKanbanPartEntries(partList, project->getRelDataPath(), record->lineId);
    if (entries.isEmpty()) continue;
    // Asked for only when there is a choice, since a single candidate is taken without a look at
    // the variable set. With candidates M6 and M8, a line with M8 takes the second; a line with
    // M10 takes the first, the row standing later in the file.
    const QString varset =
        entries.size() > 1 ? table->GetVarsetForErp(i, erpVarsetKind, false).toQString() : QString();
    ++search.partsWithMatches;
    addLine(search, project, *record, pdmNumber, chooseKanbanPartEntry(entries, varset));
  }
}

}  // namespace

// Walks depth first and tests a node before its children, so a hidden folder or one with ERP state
// 0 cuts off everything below it, whatever the state of the projects there.
void collectErpProjects(const PRefPtr<IndexTreeNodeC>& node, QList<PRefPtr<IndexTreeNodeC>>& projects) {
  if (!node || !node->isVisible() || node->getErpState() == 0) return;
  if (node->isDir()) {
    for (IndexTreeNodeC* child : node->getChilds())
      collectErpProjects(PRefPtr<IndexTreeNodeC>(child), projects);
  } else if (node->isPrj()) {
    projects.append(node);
  }
}

KanbanSearchC::~KanbanSearchC() = default;

PString KanbanSearchC::getDisplayName() const { return reportkitTr("Kanban Report"); }

PString KanbanSearchC::getClassId() const { return PString(classId); }

PString KanbanSearchC::getGroup() const { return reportkitTr("Vendrium"); }

// Each early return comes before the writer is made, so a cancelled dialog, an unread part list or
// a cancelled search stores no report.
void KanbanSearchC::generate(PRefPtr<IndexTreeNodeC> node, int /*lineId*/, int /*unused*/,
                             PRefPtr<GeomIndexSettingsC> /*settings*/, AssemblyDistributor* distributor,
                             FileTreeGroup* group, QWidget* parent) {
  const erpAccessS erp = erpAccess();
  if (!erp.usable) {
    PMessage::Show(reportkitTr("Für die Kanban Suche müssen Sie mit dem ERP System verbunden sein!"));
    return;
  }

  QString name, supplierFile;
  QList<PRefPtr<IndexTreeDisplayItemI>> selection;
  {
    // The dialog is gone before the search starts, so its answers are copied out inside this
    // block.
    dlgKanbanOptionsC dialog(parent);
    dialog.setIndexTree(IndexTreeC::instance());
    if (dialog.exec() != QDialog::Accepted) return;
    name = dialog.getReportName();
    supplierFile = dialog.getSupplierFile();
    selection = dialog.getSelection();
  }

  // The result is not tested here: a supplier without an id column name or a readable part list
  // makes the read below fail.
  const kanbanSupplierS supplier = readKanbanSupplier(supplierFile);
  KanbanPartListIndex partList;
  if (!readKanbanPartList(partList, supplier.partList, supplier.idColumn)) {
    PMessage::Show(reportkitTr("Die Daten des Lieferanten konnten nicht gelesen werden!"));
    return;
  }

  QList<PRefPtr<IndexTreeNodeC>> projects;
  for (const PRefPtr<IndexTreeDisplayItemI>& item : selection)
    if (item) collectErpProjects(item->getNode(), projects);

  searchS search;
  FixedTextProgressObserverC observer;
  PTaskbarProgressObserver taskbar;
  observer.activate(1);
  taskbar.activate(1);
  PProgress overall(0, 4, 1, true);
  // The overall range of 4 is split in halves: 0 to 2 for the search, 2 to 4 for writing the
  // report.
  overall.setRange(0, 2);
  observer.setText(reportkitTr("Suche wird durchgeführt").toQString(), overall);
  {
    PProgress progress(0, projects.size(), 1, true);
    QCoreApplication::processEvents();
    for (const PRefPtr<IndexTreeNodeC>& project : projects) {
      // The processEvents calls let a cancel click arrive. It is tested before each project, so a
      // project already begun is finished first; the matches found so far are dropped with the
      // local search.
      if (progress.isCanceled()) return;
      searchProject(search, project, erp, partList);
      progress.nextStep();
      QCoreApplication::processEvents();
    }
  }

  overall.nextStep();
  overall.setRange(2, 4);
  observer.setText(reportkitTr("Bericht wird generiert").toQString(), overall);
  QCoreApplication::processEvents();
  ReportDataC data;
  data.setProperty("name", name);
  data.setProperty("ReportClass", getClassId().toQString());
  data.setProperty("SearchedParts", search.searchedParts);
  data.setProperty("PartsWithMatches", search.partsWithMatches);
  // ResolveTag of KanbanReportSummaryValueResolverC reads these two properties by name, so a new
  // name has to be changed there as well.
  data.setProperty("Company", supplier.name);
  data.setProperty("CompanyLogo", supplier.logo);
  data.setIndexNode(node);
  ReportWriterC writer;
  // One classification group, with all its lines, per content page.
  writer.setItemsPerPage(1);
  const PString path =
      writer.writeReport(PString(name), search.root, node, getClassId(), false, false, distributor, &data);
  // An empty path is the sign of failure; the reason is then taken from the writer.
  if (path.toQString().isEmpty()) {
    showReportNotStored(writer.failure(), false);
  } else {
    (void)openReportViewer(path.toQString(), getClassId(), group, parent, distributor);
  }
}

SummaryGeneratorI* KanbanSearchC::createSummaryGenerator(ReportDataC* data) {
  return new KanbanReportSummaryGeneratorC(data);
}

// KanbanReportSummaryGeneratorC appends the same resolver class, so a change to its tags shows in
// both places.
void KanbanSearchC::addUserObjects(ReportDataC* data, PStaticHtml* engine,
                                   QList<PStaticUserObjBase*>& objects) {
  objects.append(new KanbanReportSummaryValueResolverC(data, engine));
}

ReportGeneratorI* createKanbanSearch() { return new KanbanSearchC(); }
