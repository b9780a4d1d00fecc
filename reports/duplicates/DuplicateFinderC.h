// One search run of the duplicate-parts report: the sources below the index node (every visible
// part, or every table line of it with a geometric sample), each searched in the catalog's
// geometric index, and a duplicate group for each source with matches: the source, its matches
// in result order (not the part itself, at most max results) and the group's best distance.
// Lives for one run. GUI thread.
#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include "geomcore/GeomIndexCacheC.h"
#include "geomcore/IndexTreeNodeC.h"
#include "items/IndexTreeDisplayItemChildrenRangeC.h"
#include "quilcore/PString.h"

class AssemblyDistributor;
class ReportDataC;

class DuplicateFinderC {
 public:
  DuplicateFinderC(const PRefPtr<IndexTreeNodeC>& node, int maxResults, int threshold,
                   const PString& templateName, bool searchLines, bool searchSourceLines);

  // Collects the sources and searches each; false when the user cancelled, else true (also when
  // nothing was found).
  bool search();
  // Appends the sources below the node: a visible folder's parts, a visible part (or, with
  // source lines, each of its table lines with a sample of the algorithms, once per line id).
  void collectSources(const PRefPtr<IndexTreeNodeC>& node, const QSet<PString>& algoIds);
  // Sets the two counts on the data and writes the report; the path of its "index.html", empty
  // when there is no group or the store refused the report.
  PString writeReport(const PString& name, AssemblyDistributor* distributor, ReportDataC* data);
  // Why writeReport stored no report although there were groups (ReportWriterC::failure).
  const QString& writeFailure() const { return writeFailure_; }

  const QList<PRefPtr<IndexTreeDisplayItemI>>& sources() const { return sources_; }
  PRefPtr<IndexTreeDisplayItemChildrenRangeC> root() const { return root_; }
  int searchedCount() const { return searched_; }
  int partsWithMatches() const { return withMatches_; }

 private:
  PRefPtr<IndexTreeNodeC> node_;
  int maxResults_;
  int threshold_;
  bool searchLines_;
  bool searchSourceLines_;
  PString templateName_;
  PRefPtr<IndexTreeDisplayItemChildrenRangeC> root_;
  PRefPtr<DisplayIndexC> lineKey_;  // 48, set on every source and on project matches
  QList<PRefPtr<IndexTreeDisplayItemI>> sources_;
  QSet<QString> seenSourceKeys_;
  PRefPtr<GeomIndexCacheC> cache_;
  int searched_ = 0;
  int withMatches_ = 0;
  QString writeFailure_;
};
