// The common end of every report run: the run's result lines put into order, the report entered
// in the user's report store with its Report.xml, and its pages rendered for the screen and for
// printing. A value object made on the stack by the report type. GUI thread.
#pragma once

#include "geomcore/IndexTreeNodeC.h"
#include "items/IndexTreeDisplayItemChildrenRangeC.h"
#include "quilcore/PString.h"

#include <QString>

class AssemblyDistributor;
class ReportDataC;

// After a run that stored no report: the writer's failure as a warning, or, when there is none
// and noResults is set, "Ihre Suche hat keine Ergebnisse geliefert!".
void showReportNotStored(const QString& failure, bool noResults);

class ReportWriterC {
 public:
  // Ten lines per screen page.
  ReportWriterC() = default;

  // The lines per screen page (below 1 taken as 1).
  void setItemsPerPage(int items) { itemsPerPage_ = items; }
  int getItemsPerPage() const { return itemsPerPage_; }

  // Sorts the root's lines by their best distance (16, 2), puts every line with a single source
  // and matches into the report data's results, enters the report in the store under the name
  // (its index path the node's classification and class id), writes Report.xml and renders the
  // pages twice. Answers the path of the report's "index.html"; empty when the root is null, the
  // store refuses the entry, Report.xml cannot be written (the entry is deleted again) or the
  // screen rendering wrote nothing. A report whose pages do not reach their files whole (a full
  // disk) goes again too. failure() then says what failed. The report data holds what the run set
  // and may be null.
  PString writeReport(const PString& name, const PRefPtr<IndexTreeDisplayItemChildrenRangeC>& root,
                      const PRefPtr<IndexTreeNodeC>& indexNode, const PString& reportClass, bool searchLines,
                      bool searchSourceLines, AssemblyDistributor* distributor, ReportDataC* reportData);
  // What the last writeReport could not do, as the user reads it; empty when it wrote the report
  // or had no lines to write.
  const QString& failure() const { return failure_; }

 private:
  int itemsPerPage_ = 10;
  QString failure_;
};
