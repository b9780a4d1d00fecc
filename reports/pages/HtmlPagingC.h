// The page writer of a report: one rendering of a report's pages from the templates of its class,
// for the screen (content pages of a number of lines each) or for printing (pages of 50 lines
// gathered into content files whose size "reports.cfg" gives). Its paging object carries the
// page settings. GUI thread.
#pragma once

#include <functional>
#include <limits>

#include "items/IndexTreeDisplayItemChildrenRangeC.h"
#include "manager/ReportGeneratorI.h"
#include "quilcore/PString.h"

class AssemblyDistributor;
class ReportDataC;

class HtmlPagingC {
 public:
  // The items per file that select the print rendering.
  static constexpr int printRendering = std::numeric_limits<int>::max();

  // Ten lines per screen page, no progress steps.
  HtmlPagingC() = default;

  // printRendering, or the lines per screen page (below 1 taken as 1).
  void setItemsPerFile(int items) { itemsPerFile_ = items; }
  int getItemsPerFile() const { return itemsPerFile_; }
  // The progress steps of the rendering: the pictures the pages ask for.
  void setItemCount(int count) { itemCount_ = count; }
  int getItemCount() const { return itemCount_; }

  // Writes the index, header and summary pages and the content pages of the root's lines into
  // the report folder and answers the index page's path ("index.html", or "index_print.html" for
  // printing). Empty, with nothing written, without root, without a generator of the class, or
  // without the class's template folder (which is shown as a message); empty also when a page
  // did not reach its file whole (a full disk: what was written stays). The report data gives the
  // report's properties and variables and may be null.
  PString writeHtmlReport(const PString& reportFolder,
                          const PRefPtr<IndexTreeDisplayItemChildrenRangeC>& root, const PString& reportClass,
                          bool searchLines, bool searchSourceLines, AssemblyDistributor* distributor,
                          ReportDataC* reportData);

 private:
  int itemsPerFile_ = 10;
  int itemCount_ = 0;
};

// Where the page writer and the viewer get the generator of a report class: a new
// ReportManagerC's, unless a test renders report types of its own (an empty function gives the
// manager's back).
using reportGeneratorSourceF = std::function<PRefPtr<ReportGeneratorI>(const PString& reportClass)>;
void setReportGeneratorSource(reportGeneratorSourceF source);
// The generator of the report class from the source above; null for a class without one.
PRefPtr<ReportGeneratorI> reportGeneratorOf(const PString& reportClass);
