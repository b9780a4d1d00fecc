// The duplicate-parts report: for the parts below one folder of the catalog index, the other
// catalog parts of similar geometry, each searched part with its matches one result line (a
// duplicate group), stored and rendered as a report and opened in the report viewer.
//
// Where a run has no way to search:
// - A template name the index settings do not know ends the run before any source is
//   collected: no group, and the message that the search found nothing.
// - A generate call without an index node still runs the options dialog (an accepted dialog
//   keeps its settings), then shows the same message without searching.
// - Max results 0 keeps no match (as the make-or-buy collector keeps none), so every group is
//   dropped and the message is shown.
// GUI thread.
#pragma once

#include <QList>

#include "manager/ReportGeneratorI.h"
#include "manager/ReportVariableC.h"

class DuplicateSearchC : public ReportGeneratorI, public SummaryGeneratorProviderI {
 public:
  DuplicateSearchC() = default;
  ~DuplicateSearchC() override;

  // "Dubletten Report", translated.
  PString getDisplayName() const override;
  // "Duplicates".
  PString getClassId() const override;
  // None.
  PString getGroup() const override;
  bool getHostFlag() const override { return true; }
  // The options dialog, the search and the report; a written report opens in a modeless viewer
  // that deletes itself when closed. The line id is not used.
  void generate(PRefPtr<IndexTreeNodeC> node, int lineId, int unused, PRefPtr<GeomIndexSettingsC> settings,
                AssemblyDistributor* distributor, FileTreeGroup* group, QWidget* parent) override;

  // Searches and writes the report; path becomes its "index.html", empty when the run was
  // cancelled (nothing shown) or nothing was written (the message shown).
  void createReport(const PRefPtr<IndexTreeNodeC>& node, AssemblyDistributor* distributor,
                    const PString& name, const PString& templateName, int threshold, int maxResults,
                    bool searchLines, bool searchSourceLines, const QList<ReportVariableC>& variables,
                    PString& path);

  // A new DuplicateReportSummaryGeneratorC over the data; the caller deletes it.
  SummaryGeneratorI* createSummaryGenerator(ReportDataC* data) override;
};

// The table row's factory.
ReportGeneratorI* createDuplicateSearch();
