// The make-or-buy report type and the base of the supplier search and cost mock-up reports, which
// share its search run: the run takes the user's parts from the source the options chose, searches
// the catalogs for each through the report type's result collector, shows the progress and has
// the report written. What the three reports differ in reaches the run through getClassId (the
// report class) and createReportGenerator (the collector). The report type's names, group, host
// flag and generate are not the run's: this class leaves them to the report types. GUI thread.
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
class ReportGeneratorC;

class MakeOrBuySearchC : public ReportGeneratorI {
 public:
  // "MakeOrBuy": the report class the run's collector and report data get.
  PString getClassId() const override;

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
};
