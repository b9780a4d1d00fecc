// The make-or-buy report type ("MakeOrBuy") and the base of the supplier search and cost mock-up
// reports: for the user's own parts it finds geometrically similar catalog parts. generate asks
// for the options in the dialog, runs the search and opens the written report in the viewer; the
// search run takes the user's parts from the source the options chose, searches the catalogs for
// each through the report type's result collector, shows the progress and has the report written.
// The derived reports change it only through the virtual operations (texts, class id, options
// dialog, collector, summary), which generate and the run call through the virtual table. GUI
// thread.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include "geomcore/GeomIndexSettingsC.h"
#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/IndexTreeNodeC.h"
#include "manager/ReportGeneratorI.h"
#include "manager/ReportVariableC.h"
#include "quilcore/PString.h"

class AssemblyDistributor;
class FileTreeGroup;
class ReportGeneratorC;
class dlgSearchOptionsC;

class MakeOrBuySearchC : public ReportGeneratorI, public SummaryGeneratorProviderI {
 public:
  MakeOrBuySearchC() = default;
  ~MakeOrBuySearchC() override;

  // "Make-or-Buy Report", translated.
  PString getDisplayName() const override;
  // "MakeOrBuy" (not translated): names the options' stored settings, the report's class and
  // the viewer's.
  PString getClassId() const override;
  // "Vendrium", translated: the purchasing reports' group.
  PString getGroup() const override;
  bool getHostFlag() const override { return true; }
  // The options dialog on the node's tree path, data path and current line (the line's text
  // from the node's part table), the search run and, for a written report, a modeless viewer
  // that deletes itself when closed. A rejected dialog ends the call without search or message.
  // The line id reaches the run only while the dialog's current-line choice is active, else -1;
  // the third argument is not read. The node and the settings are released before it returns.
  void generate(PRefPtr<IndexTreeNodeC> node, int lineId, int unused, PRefPtr<GeomIndexSettingsC> settings,
                AssemblyDistributor* distributor, FileTreeGroup* group, QWidget* parent) override;

  // "Make or Buy Report", translated: the report name the dialog offers.
  virtual PString getDefaultReportName() const;
  // "Make or Buy Report erstellen", translated: the dialog's window title.
  virtual PString getOptionsTitle() const;
  // A new options dialog whose settings are those of getClassId; the caller owns it.
  virtual dlgSearchOptionsC* createOptionsDialog();

  // A new result collector (ReportGeneratorC) over the search locations with the settings, for the
  // node the run was started on (may be null); the caller owns it.
  virtual ReportGeneratorC* createReportGenerator(const PRefPtr<IndexTreeNodeC>& node,
                                                  const PStringList& locations,
                                                  QMap<QString, QVariant>* settings);

  // One search run after the options were accepted; answers the path of the new report's
  // "index.html", or an empty text when nothing was written.
  // - Search locations: the folders' values under (33, 1), in order (none: every catalog).
  // - Samples, the first that applies: the files of "FileSystemFolderPath" (with sub-folders when
  //   "SearchRecursive"); the line lineId of the node; with "SearchSourceLines" the node's project
  //   lines of the algorithms of "SearchTemplateName" (none for a template the index settings do
  //   not hold); the node's projects.
  // - Without a node and without a folder there is nothing to search: the index-tree strategy
  //   holds no items, so the run ends with the message below and an empty path.
  // - One part searched at a time, the progress control's cancel checked after each: a cancel
  //   ends the run at once with an empty path, no report and no message.
  // - The report data gets the run's properties ("name", "ReportClass", "SearchTemplate",
  //   "threshold", "MaxResults", "SearchLines", "SearchSourceLines", "SearchSubFolders", the
  //   node, "SearchSource", "FileSystemSearch" for a folder, "SearchLocation") and the variables;
  //   the collector writes the report named "SearchName".
  // - A run that wrote nothing shows "Ihre Suche hat keine Ergebnisse geliefert!".
  // The strategy, the collector, the observers and the progress are released on every way out.
  PString runSearch(PRefPtr<IndexTreeNodeC> node, int lineId, PRefPtr<GeomIndexSettingsC> indexSettings,
                    AssemblyDistributor* distributor, QList<PRefPtr<IndexTreeDisplayItemI>> folders,
                    const QList<ReportVariableC>& variables, QMap<QString, QVariant>* settings);

  // A new MakeOrBuySummaryGeneratorC (the data is not read); the caller deletes it.
  SummaryGeneratorI* createSummaryGenerator(ReportDataC* data) override;
};

// The summary page of the make-or-buy report: the user's parts that found matches. One per
// rendering of the summary page.
class MakeOrBuySummaryGeneratorC : public SummaryGeneratorI {
 public:
  // A new item whose children are the first source of each result line of the root (all of its
  // lines, whatever its page window) that holds matches and a source, in the lines' order; no
  // children for a root without lines. The sources keep the parent they had.
  PRefPtr<IndexTreeDisplayItemI> createSummaryItem(PRefPtr<IndexTreeDisplayItemI> root) override;
  // The children of the last summary item; 0 before the first.
  int getStepCount() const override { return itemCount_; }

 private:
  int itemCount_ = 0;
};

// The table row's factory.
ReportGeneratorI* createMakeOrBuySearch();
