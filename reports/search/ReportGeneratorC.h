// The search result collector of the make-or-buy family (make-or-buy, supplier search, cost
// mock-up): one per search run. It reads the run's settings, prepares one geometric similarity
// search over the chosen catalog folders, searches once for every sample part the run's item
// strategy hands out, keeps the accepted matches of each part as one result line of the report
// (an IndexTreeDisplayItemCustomSourcesC: the sample its source, the matches its children, the
// smallest distance of its matches under (16, 2)), counts the parts and hands everything to the
// report writer. A report type adjusts it by deriving: acceptResult decides what counts as a
// match, writeCounters what the report data gets. GUI thread; the catalog's search calls are
// synchronous.
//
// What the catalog leaves open is decided so:
// - When the index search offers no geometric search object ("GeomSearch" answers none, or no
//   prxIndexGeomSearchC), no part has sample data: every part is skipped and not counted.
// - A result line without a child list counts as holding no children, so a maximum of 0 results
//   takes no match at all.
// - A root without result lines writes no report: finishReport answers the empty path, as for a
//   report the store refuses, so that the run says that its search found nothing.
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include "QuilCore/loader/mzComPtr.h"
#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/IndexTreeNodeC.h"
#include "items/IndexTreeDisplayItemChildrenRangeC.h"
#include "quilcore/PString.h"

class AssemblyDistributor;
class ReportDataC;

class ReportGeneratorC {
 public:
  // Copies the settings ("MaxResults", "Threshold", "SearchLines", "SearchSourceLines",
  // "SearchTemplateName"; a missing one is 0, false or empty) and sets up the search over the
  // locations (the tree paths of catalog folders; none: every catalog). The node is the one the
  // run was started on, null for a file-system run; the report class is the report type's id.
  ReportGeneratorC(PRefPtr<IndexTreeNodeC> node, const PStringList& locations,
                   const QMap<QString, QVariant>& settings, const PString& reportClass);
  ReportGeneratorC(const ReportGeneratorC&) = delete;
  ReportGeneratorC& operator=(const ReportGeneratorC&) = delete;

  // Whether a found item is a match of the sample. The base refuses the sample itself: the same
  // classification and class id, unless lines and source lines are both searched and the line
  // ids differ. The sample may be null (then every result is accepted).
  virtual bool acceptResult(const PRefPtr<IndexTreeDisplayItemI>& result,
                            const PRefPtr<IndexTreeDisplayItemI>& sample);
  // Writes the run's counters into the report data: "SearchedParts" and "PartsWithMatches".
  virtual void writeCounters(ReportDataC* data);
  virtual ~ReportGeneratorC();

  // Searches one part, the sample item (may be null) with the path of its data file: a part
  // without sample data is skipped uncounted; a part searched counts, and its accepted matches,
  // at most "MaxResults", become the next result line.
  void searchPart(const PString& samplePath, PRefPtr<IndexTreeDisplayItemI> sample);
  // Writes the counters and the report (ReportWriterC, ten lines per page) under the name; answers
  // the path of its "index.html", empty when nothing was written (no result line, or the writer
  // wrote nothing). The report data holds what the run has set already.
  PString finishReport(const PString& name, AssemblyDistributor* distributor, ReportDataC* data);
  // Why finishReport wrote no report although there were lines (ReportWriterC::failure); empty
  // when it wrote one or had nothing to write.
  const QString& writeFailure() const { return writeFailure_; }

  // The report's root item: its children are the result lines.
  const PRefPtr<IndexTreeDisplayItemChildrenRangeC>& rootItem() const { return rootItem_; }

 private:
  void setupSearch();
  // The cap of the search's results for a sample: the maximum results and one, and the visible
  // lines of the sample's part table when lines are searched.
  int resultCap(const PRefPtr<IndexTreeDisplayItemI>& sample) const;

  QMap<QString, QVariant> settings_;
  PRefPtr<IndexTreeNodeC> indexNode_;
  PStringList searchLocations_;
  int maxResults_ = 0;
  int threshold_ = 0;
  bool searchLines_ = false;
  bool searchSourceLines_ = false;
  PString searchTemplateName_;
  PRefPtr<IndexTreeDisplayItemChildrenRangeC> rootItem_;
  PString reportClass_;
  int searchedParts_ = 0;
  int partsWithMatches_ = 0;
  mzComPtrC indexSearch_;
  mzComPtrC geomSearch_;
  QString writeFailure_;
};
