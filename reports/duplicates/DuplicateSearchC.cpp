/*
 * Runs the duplicate report from the options dialog to the opened viewer. generate asks for the
 * options and passes them to createReport, which has a DuplicateFinderC search and write the
 * report and returns its path, empty when none was stored. Only a path that is not empty opens the
 * viewer. The properties put into the report's data are also the input of the summary generator
 * created here, so their names must match those it reads.
 */
#include "duplicates/DuplicateSearchC.h"

#include "duplicates/DuplicateFinderC.h"
#include "duplicates/DuplicateReportSummaryGeneratorC.h"
#include "duplicates/dlgDuplicateOptionsC.h"
#include "manager/ReportDataC.h"
#include "manager/reportkitTexts.h"
#include "pages/FixedTextProgressObserverC.h"
#include "pages/ReportWriterC.h"
#include "quilcore/PMessage.h"
#include "quilcore/PPathName.h"
#include "quilcore/PProgress.h"
#include "quilgui/PTaskbarProgressObserver.h"
#include "viewer/dlgSearchResultsC.h"

namespace {

const char classId[] = "Duplicates";

// For the case in which there is no failure reason to show.
void showNoResults() { showReportNotStored(QString(), true); }

}  // namespace

DuplicateSearchC::~DuplicateSearchC() = default;

PString DuplicateSearchC::getDisplayName() const { return reportkitTr("Dubletten Report"); }

PString DuplicateSearchC::getClassId() const { return PString(classId); }

PString DuplicateSearchC::getGroup() const { return PString(); }

void DuplicateSearchC::generate(PRefPtr<IndexTreeNodeC> node, int /*lineId*/, int /*unused*/,
                                PRefPtr<GeomIndexSettingsC> settings, AssemblyDistributor* distributor,
                                FileTreeGroup* group, QWidget* parent) {
  dlgDuplicateOptionsC dialog;
  dialog.setGeomIndexSettings(settings);
  // Without a node the dialog opens with no folder preset; createReport then reports that there
  // are no results.
  if (!node.isNull())
    dialog.setIndexFolder(PString(node->getBaseTreePath()),
                          PPathName(PString(node->getResolvedDataPath())).native());
  if (dialog.exec() != QDialog::Accepted) return;
  PString path;
  createReport(node, distributor, dialog.getReportName(), dialog.getSearchTemplate(), dialog.getThreshold(),
               dialog.getMaxResults(), dialog.getSearchLines(), dialog.getSearchSourceLines(),
               dialog.getVariables(), path);
  // An empty path needs no message here: createReport has already shown one, or the user cancelled
  // the search.
  if (!path.toQString().isEmpty())
    (void)openReportViewer(path.toQString(), getClassId(), group, parent, distributor);
}

void DuplicateSearchC::createReport(const PRefPtr<IndexTreeNodeC>& node, AssemblyDistributor* distributor,
                                    const PString& name, const PString& templateName, int threshold,
                                    int maxResults, bool searchLines, bool searchSourceLines,
                                    const QList<ReportVariableC>& variables, PString& path) {
  // Cleared first, so that the caller gets an empty path from the early returns below.
  path = PString();
  // Without a node there is no folder to search.
  if (node.isNull()) {
    showNoResults();
    return;
  }
  PTaskbarProgressObserver taskbar;
  FixedTextProgressObserverC observer(false);
  taskbar.activate(1);
  observer.activate(1);

  PProgress progress(0, 5, 1, true);
  // Of the five steps, the search gets the range 0 to 2 and the writing of the report 2 to 4.
  progress.setRange(0, 2);
  observer.setText(reportkitTr("Suche wird durchgeführt").toQString(), progress);
  DuplicateFinderC finder(node, maxResults, threshold, templateName, searchLines, searchSourceLines);
  // False means that the user cancelled, so it ends without a message. A search that found nothing
  // returns true and is reported at the end.
  if (!finder.search()) return;

  progress.nextStep();
  progress.setRange(2, 4);
  observer.setText(reportkitTr("Bericht wird generiert").toQString(), progress);
  ReportDataC data;
  data.setProperty("name", name.toQString());
  data.setProperty("ReportClass", QString(classId));
  data.setProperty("SearchTemplate", templateName.toQString());
  // The summary's histogram starts at this value, so with 90 it covers the levels 90 to 100.
  data.setProperty("threshold", threshold);
  data.setProperty("MaxResults", maxResults);
  data.setProperty("SearchLines", searchLines);
  data.setProperty("SearchSourceLines", searchSourceLines);
  data.setIndexNode(node);
  data.setProperty("SearchSource", node->getBaseTreePath());
  data.addVariables(variables);
  // Comes after the properties are set, because the writer works with this data; the finder adds
  // its two counts first.
  path = finder.writeReport(name, distributor, &data);
  // The failure text is empty when there were no groups and holds the writer's reason when the
  // report could not be stored.
  if (path.toQString().isEmpty()) showReportNotStored(finder.writeFailure(), true);
}

// The generator keeps the pointer without owning it, so the data must outlive it.
SummaryGeneratorI* DuplicateSearchC::createSummaryGenerator(ReportDataC* data) {
  return new DuplicateReportSummaryGeneratorC(data);
}

ReportGeneratorI* createDuplicateSearch() { return new DuplicateSearchC(); }
