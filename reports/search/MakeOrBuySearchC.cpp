/*
 * Takes a report from the options dialog to the opened viewer. generate fills an options map from
 * the dialog and passes it to runSearch, which picks one sample strategy, sends its parts one at a
 * time to the result collector and then has the collector write the report. The same map feeds the
 * collector, the choice of strategy and the properties of the report data, so a key has to be
 * spelled alike wherever it is read. A separate summary generator reduces the result lines to the
 * user's parts that had matches.
 */
#include "search/MakeOrBuySearchC.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>
#include <memory>

#include "geomcore/IndexTreeC.h"
#include "geomcore/QuilTab.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/displayKeys.h"
#include "items/reportLines.h"
#include "manager/ReportDataC.h"
#include "manager/reportkitTexts.h"
#include "pages/FixedTextProgressObserverC.h"
#include "pages/ReportWriterC.h"
#include "quilcore/PMessage.h"
#include "quilcore/PPathName.h"
#include "quilcore/PProgress.h"
#include "quilgui/PTaskbarProgressObserver.h"
#include "search/FileSystemIteratorStrategy.h"
#include "search/IndexTreeIteratorStrategy.h"
#include "search/ProjectLineIteratorStrategy.h"
#include "search/ReportGeneratorC.h"
#include "search/SingleProjectLineStrategy.h"
#include "search/dlgSearchOptionsC.h"
#include "viewer/dlgSearchResultsC.h"

namespace {

// The description of the node's part table line lineId (the first line of that id), empty when
// the node has no valid table or the table no such line.
PString lineTextOf(const PRefPtr<IndexTreeNodeC>& node, int lineId) {
  if (lineId == -1) return PString();
  const QuilTab* table = node->getQuilTab();
  if (!table || !table->IsValid()) return PString();
  // The row is a position in the table and not the line id; the text has to be fetched by the row
  // found here.
  const int row = table->VarList().FindDALineByLineId(lineId, -1);
  return row == -1 ? PString() : table->GetLINA(true, true, row, PString(""));
}

// The algorithm ids of the template's used aliases, each once; none for a template the index
// settings do not hold.
QSet<PString> templateAlgorithms(const PRefPtr<GeomIndexSettingsC>& indexSettings, const PString& name) {
  QSet<PString> ids;
  const PRefPtr<GeomSearchTemplateC> searchTemplate =
      indexSettings ? indexSettings->getSearchTemplate(name) : PRefPtr<GeomSearchTemplateC>();
  // The template is tested in the loop condition, so a null one gives no pass at all. An alias or
  // algorithm that does not resolve is skipped, and three aliases of which two share an algorithm
  // give two ids.
  for (int i = 0; searchTemplate && i < searchTemplate->usedAliasCount(); ++i) {
    const PRefPtr<GeomIndexUsedAliasC> use = searchTemplate->getUsedAlias(i);
    const PRefPtr<GeomIndexAliasC> alias = use ? use->getAlias() : PRefPtr<GeomIndexAliasC>();
    const PRefPtr<GeomIndexAlgoC> algo = alias ? alias->getAlgo() : PRefPtr<GeomIndexAlgoC>();
    if (algo) ids.insert(algo->getAlgoId());
  }
  return ids;
}

}  // namespace

MakeOrBuySearchC::~MakeOrBuySearchC() = default;

PString MakeOrBuySearchC::getDisplayName() const { return reportkitTr("Make-or-Buy Report"); }

PString MakeOrBuySearchC::getClassId() const { return PString("MakeOrBuy"); }

PString MakeOrBuySearchC::getGroup() const { return reportkitTr("Vendrium"); }

PString MakeOrBuySearchC::getDefaultReportName() const { return reportkitTr("Make or Buy Report"); }

PString MakeOrBuySearchC::getOptionsTitle() const { return reportkitTr("Make or Buy Report erstellen"); }

// getClassId is virtual, so a derived report gets a dialog with its own stored settings without
// overriding this method.
dlgSearchOptionsC* MakeOrBuySearchC::createOptionsDialog() {
  return new dlgSearchOptionsC(getClassId().toQString(), nullptr, Qt::WindowFlags());
}

void MakeOrBuySearchC::generate(PRefPtr<IndexTreeNodeC> node, int lineId, int /*unused*/,
                                PRefPtr<GeomIndexSettingsC> settings, AssemblyDistributor* distributor,
                                FileTreeGroup* group, QWidget* parent) {
  IndexTreeC* tree = IndexTreeC::instance();
  std::unique_ptr<dlgSearchOptionsC> dialog(createOptionsDialog());
  if (!dialog) return;
  dialog->setIndexTree(tree, settings);
  if (node)
    dialog->setCurrentSelection(PString(node->getBaseTreePath()),
                                PPathName(PString(node->getResolvedDataPath())).native(),
                                lineTextOf(node, lineId));
  else
    dialog->setCurrentSelection(PString(), PString(), PString());
  dialog->setWindowTitle(getOptionsTitle().toQString());
  dialog->setReportName(getDefaultReportName().toQString());
  if (dialog->exec() != QDialog::Accepted) return;

  QMap<QString, QVariant> options;
  dialog->storeOptions(options);
  if (!dialog->isCurrentLineMode()) lineId = -1;
  // Variables and folders are taken out here, since the dialog is destroyed before the viewer
  // opens.
  const QList<ReportVariableC> variables = dialog->getVariables();
  const QList<PRefPtr<IndexTreeDisplayItemI>> folders = dialog->getSelectedFolders();
  const PString path = runSearch(node, lineId, settings, distributor, folders, variables, &options);
  dialog.reset();
  // An empty path means a cancelled run or a report that was not written. runSearch has shown
  // whatever message applies, so nothing more is said here.
  if (!path.toQString().isEmpty())
    (void)openReportViewer(path.toQString(), getClassId(), group, parent, distributor);
}

SummaryGeneratorI* MakeOrBuySearchC::createSummaryGenerator(ReportDataC* /*data*/) {
  return new MakeOrBuySummaryGeneratorC();
}

ReportGeneratorC* MakeOrBuySearchC::createReportGenerator(const PRefPtr<IndexTreeNodeC>& node,
                                                          const PStringList& locations,
                                                          QMap<QString, QVariant>* settings) {
  // Null settings become an empty map, in which MaxResults reads as 0, and the collector then
  // keeps no match. runSearch passes a map even if its own settings are null.
  return new ReportGeneratorC(node, locations, settings ? *settings : QMap<QString, QVariant>(),
                              getClassId());
}

PString MakeOrBuySearchC::runSearch(PRefPtr<IndexTreeNodeC> node, int lineId,
                                    PRefPtr<GeomIndexSettingsC> indexSettings,
                                    AssemblyDistributor* distributor,
                                    QList<PRefPtr<IndexTreeDisplayItemI>> folders,
                                    const QList<ReportVariableC>& variables,
                                    QMap<QString, QVariant>* settings) {
  QMap<QString, QVariant> noSettings;
  QMap<QString, QVariant>& options = settings ? *settings : noSettings;

  PStringList locations;
  // Null folders are left out. The list must be complete before the collector is made, because its
  // constructor hands the locations to the search.
  for (const PRefPtr<IndexTreeDisplayItemI>& folder : folders)
    if (folder) locations.append(PString(folder->getValue(displayIndex(33, 1)).toString()));
  const std::unique_ptr<ReportGeneratorC> collector(createReportGenerator(node, locations, &options));
  if (!collector) return PString();

  const PString folderPath(options.value("FileSystemFolderPath").toString());
  const bool sourceLines = options.value("SearchSourceLines").toBool();
  const PString templateName(options.value("SearchTemplateName").toString());
  const bool recursive = options.value("SearchRecursive").toBool();

  std::unique_ptr<ItemIteratorStrategyI> strategy;
  if (!folderPath.toQString().isEmpty())
    strategy = std::make_unique<FileSystemIteratorStrategy>(folderPath, recursive);
  else if (lineId != -1)
    strategy = std::make_unique<SingleProjectLineStrategy>(node, lineId);
  else if (sourceLines)
    strategy = std::make_unique<ProjectLineIteratorStrategy>(
        node, templateAlgorithms(indexSettings, templateName), recursive);
  else
    strategy = std::make_unique<IndexTreeIteratorStrategy>(node, recursive);
  const int count = strategy->count();

  PTaskbarProgressObserver taskbar;
  taskbar.activate(1);
  FixedTextProgressObserverC observer(false);
  observer.activate(1);
  PProgress overall(0, 4, 1, true);
  overall.setRange(0, 0);
  overall.nextStep();
  overall.setRange(0, 2);
  observer.setText(reportkitText("Suche wird durchgeführt"), overall);
  {
    // The part progress closes before the report is written, so that the writer's progress covers
    // the overall range 2..4 and not the part progress' last step.
    PProgress parts(0, count, 1, true);
    // The search runs in the GUI thread, so events are processed by hand; otherwise the window
    // could neither repaint nor take a click on cancel during the loop.
    QCoreApplication::processEvents();
    for (int i = 0; i < count; ++i) {
      // Declared inside the loop, because next leaves the path untouched when it has no item, and
      // the path of the previous part must not carry over.
      QString path;
      const PRefPtr<IndexTreeDisplayItemI> item = strategy->next(path);
      collector->searchPart(PString(path), item);
      // A cancel drops the matches collected so far: the collector goes out of scope before
      // finishReport is called.
      if (overall.isCanceled()) return PString();
      parts.nextStep();
      QCoreApplication::processEvents();
    }
    parts.done();
  }
  overall.nextStep();
  overall.setRange(2, 4);
  observer.setText(reportkitText("Bericht wird generiert"), overall);

  // The data must be complete before finishReport, which passes it on to the writer. Some property
  // names differ from the option keys: SearchName becomes name, and Threshold becomes threshold.
  ReportDataC data;
  data.setProperty("name", options.value("SearchName"));
  data.setProperty("ReportClass", getClassId().toQString());
  data.setProperty("SearchTemplate", templateName.toQString());
  data.setProperty("threshold", options.value("Threshold"));
  data.setProperty("MaxResults", options.value("MaxResults"));
  data.setProperty("SearchLines", options.value("SearchLines"));
  data.setProperty("SearchSourceLines", sourceLines);
  data.setProperty("SearchSubFolders", recursive);
  data.setIndexNode(node);
  const bool fileSystem = !folderPath.toQString().isEmpty();
  // The source is the folder path or the tree path of the node, two kinds of path that the
  // FileSystemSearch property tells apart; for a node that property is absent, not false.
  data.setProperty("SearchSource",
                   fileSystem ? folderPath.toQString() : (node ? node->getBaseTreePath() : QString()));
  if (fileSystem) data.setProperty("FileSystemSearch", true);
  QStringList searchLocations;
  for (const PString& location : locations) searchLocations << location.toQString();
  data.setProperty("SearchLocation", searchLocations);
  data.addVariables(variables);

  const PString path =
      collector->finishReport(PString(options.value("SearchName").toString()), distributor, &data);
  // A report that could not be stored says what failed; only a search without results says that
  // it found nothing.
  if (path.toQString().isEmpty()) showReportNotStored(collector->writeFailure(), true);
  overall.done();
  return path;
}

PRefPtr<IndexTreeDisplayItemI> MakeOrBuySummaryGeneratorC::createSummaryItem(
    PRefPtr<IndexTreeDisplayItemI> root) {
  const PRefPtr<IndexTreeDisplayItemCustomC> summary(new IndexTreeDisplayItemCustomC());
  // Reset first, so that getStepCount matches this summary and does not add up over repeated
  // calls.
  itemCount_ = 0;
  const PRefPtr<IndexTreeDisplayItemListC> lines = reportLinesOf(root);
  for (int i = 0; lines && i < lines->count(); ++i) {
    const PRefPtr<IndexTreeDisplayItemI> line = lines->getItem(i);
    const auto* sourcesLine = dynamic_cast<const IndexTreeDisplayItemCustomSourcesC*>(line.operator->());
    if (!sourcesLine) continue;
    const PRefPtr<IndexTreeDisplayItemListC> matches = line->getChildList(IndexTreeDisplayItemI::childsAll);
    const PRefPtr<IndexTreeDisplayItemI> sample = firstSourceOf(*sourcesLine);
    // Of four lines, one without matches and one without a source, two remain: the summary gets
    // two children and getStepCount gives 2.
    if (!matches || matches->count() == 0 || !sample) continue;
    addSummaryChild(*summary, sample);
    ++itemCount_;
  }
  return PRefPtr<IndexTreeDisplayItemI>(summary.operator->());
}

ReportGeneratorI* createMakeOrBuySearch() { return new MakeOrBuySearchC(); }
