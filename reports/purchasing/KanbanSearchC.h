// The kanban report: for one supplier, which lines of the selected catalogs it delivers. The run
// walks the ERP-linked projects below the chosen catalogs, takes every part table line with an ERP
// PDM number, finds the line in the supplier's part list (kanbanSuppliers.h, KanbanPartList.h) and
// lists the lines found grouped by catalog classification, one group per content page, each line
// with the supplier's id.
//
// Where a run cannot search:
// - Without an ERP link, its main module, a valid login or the link field "ERP_PDM_NUMBER" (whose
//   part table variable holds a line's PDM number) the run shows that it needs the ERP connection
//   and opens no dialog.
// - A supplier whose part list is missing, unreadable or lacks a column: its message, no report.
// - No catalog chosen, or none with ERP-linked projects: a report without lines is still written
//   and shown.
// GUI thread.
#pragma once

#include <QList>
#include <QString>

#include "manager/ReportGeneratorI.h"

class IndexTreeNodeC;

class KanbanSearchC : public ReportGeneratorI,
                      public SummaryGeneratorProviderI,
                      public HtmlReportControllerI {
 public:
  KanbanSearchC() = default;
  ~KanbanSearchC() override;

  // "Kanban Report", translated.
  PString getDisplayName() const override;
  // "Kanban".
  PString getClassId() const override;
  // "Vendrium", translated.
  PString getGroup() const override;
  bool getHostFlag() const override { return false; }
  // The options dialog, the search and the report; a written report opens in a modeless viewer
  // that deletes itself when closed. The node becomes the report's index node; the line id and the
  // search settings are not used.
  void generate(PRefPtr<IndexTreeNodeC> node, int lineId, int unused, PRefPtr<GeomIndexSettingsC> settings,
                AssemblyDistributor* distributor, FileTreeGroup* group, QWidget* parent) override;

  // A new KanbanReportSummaryGeneratorC over the data; the caller deletes it.
  SummaryGeneratorI* createSummaryGenerator(ReportDataC* data) override;
  // Appends a KanbanReportSummaryValueResolverC of the data and the engine.
  void addUserObjects(ReportDataC* data, PStaticHtml* engine, QList<PStaticUserObjBase*>& objects) override;
  // None: the kanban pages have no page script object.
  QObject* createScriptObject(QObject*) override { return nullptr; }
};

// Appends the ERP-linked projects at and below the node to the list: a visible folder whose ERP
// state is not 0 is entered, its children in order; a visible project whose ERP state is not 0 is
// appended. Anything else is passed over. A project reached twice is listed twice.
void collectErpProjects(const PRefPtr<IndexTreeNodeC>& node, QList<PRefPtr<IndexTreeNodeC>>& projects);

// The table row's factory.
ReportGeneratorI* createKanbanSearch();
