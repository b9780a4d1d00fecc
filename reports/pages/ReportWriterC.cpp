/*
 * Turns the result lines of a search run into a stored report with pages. writeReport() sorts the
 * lines, copies them into the report data, enters the report in the store, writes Report.xml and
 * renders the same lines for the screen and then for print. The entry comes before any file, and a
 * file that cannot be written afterwards takes the entry with it. The reason is kept in failure_,
 * in the form showReportNotStored() displays.
 */
#include "pages/ReportWriterC.h"

#include <QFileInfo>

#include <algorithm>

#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/displayKeys.h"
#include "manager/ReportDataC.h"
#include "manager/ReportDescriptor.h"
#include "manager/ReportManagerC.h"
#include "manager/reportkitTexts.h"
#include "pages/HtmlPagingC.h"
#include "quilcore/PMessage.h"
#include "quilcore/PPathName.h"
#include "quilcore/PProgress.h"

namespace {

// Puts every line with a single source and matches into the results; answers the pictures the
// renderings ask for: each such line's matches and its source.
int collectResults(const PRefPtr<IndexTreeDisplayItemListC>& lines, ReportDataC& data) {
  int pictures = 0;
  for (int i = 0; i < lines->count(); ++i) {
    const PRefPtr<IndexTreeDisplayItemI> line = lines->getItem(i);
    const auto* sourcesLine = dynamic_cast<const IndexTreeDisplayItemCustomSourcesC*>(line.operator->());
    if (!sourcesLine) continue;
    const PRefPtr<IndexTreeDisplayItemListC> sources = sourcesLine->getSources();
    if (sources->count() != 1) continue;
    const PRefPtr<IndexTreeDisplayItemListC> matches = line->getChildList(IndexTreeDisplayItemI::childsAll);
    if (!matches || matches->count() == 0) continue;
    QList<PRefPtr<IndexTreeDisplayItemI>> items;
    for (int j = 0; j < matches->count(); ++j) items.append(matches->getItem(j));
    data.addResults(sources->getItem(0), items);
    // The extra one is the source's own picture: a line with 3 matches adds 4.
    pictures += matches->count() + 1;
  }
  return pictures;
}

}  // namespace

// The failure goes first, so a run that could not be stored is not reported as one without
// results. With neither, nothing is shown.
void showReportNotStored(const QString& failure, bool noResults) {
  if (!failure.isEmpty()) {
    PMessage::Show(PString(failure), 0x30);
  } else if (noResults) {
    PMessage::Show(reportkitTr("Ihre Suche hat keine Ergebnisse geliefert!"));
  }
}

PString ReportWriterC::writeReport(const PString& name,
                                   const PRefPtr<IndexTreeDisplayItemChildrenRangeC>& root,
                                   const PRefPtr<IndexTreeNodeC>& indexNode, const PString& reportClass,
                                   bool searchLines, bool searchSourceLines, AssemblyDistributor* distributor,
                                   ReportDataC* reportData) {
  failure_.clear();
  if (!root) return PString();
  const PRefPtr<IndexTreeDisplayItemListC> lines = root->getAllChildren();
  if (!lines) return PString();
  // Stands in for missing report data, so that Report.xml is written in that case too; it is
  // dropped on return.
  ReportDataC none;
  ReportDataC& data = reportData ? *reportData : none;
  // Has to run before collectResults(): the results keep this order in the report data, and
  // ReportPrintDataC renders its pages in the stored order.
  lines->sort(displayIndex(displayKeys::distance, displayKeys::distanceBest));
  const int pictures = collectResults(lines, data);

  ReportManagerC manager;
  ReportDescriptor descriptor(reportClass);
  descriptor.name = name;
  if (indexNode)
    descriptor.indexPath = indexNode->getClassification() + QLatin1Char('/') + indexNode->getClassId();
  // Tested before addReport(), so that without the variable no entry is made. The report data
  // already holds the results by then.
  if (qEnvironmentVariableIsEmpty("TAVORIN_USER")) {
    failure_ = reportkitText("Der Bericht konnte nicht gespeichert werden: TAVORIN_USER ist nicht gesetzt");
    return PString();
  }
  if (!manager.addReport(reportClass, descriptor)) {
    failure_ = reportkitText("Der Bericht konnte nicht gespeichert werden: %1")
                   .arg(PPathName::MergeDirAndFile(manager.getBasePath(), "reports.cfg").toQString());
    return PString();
  }
  PProgress progress(0, 10, 1, false);

  const PString folder = PPathName::MergeDirAndFile(
      PPathName::MergeDirAndFile(manager.getBasePath(), reportClass), descriptor.path);
  data.setPath(PPathName::MergeDirAndFile(folder, "Report.xml"));
  // A report without its Report.xml could not be rendered, mailed or printed again: it goes.
  const auto failed = [&](const PString& file) {
    (void)manager.deleteReport(reportClass, descriptor.path);
    failure_ = reportkitText("Der Bericht konnte nicht gespeichert werden: %1").arg(file.toQString());
    return PString();
  };
  if (!data.writeReportXml()) return failed(PPathName::MergeDirAndFile(folder, "Report.xml"));

  // The screen rendering fills steps 0 to 8 of 10 and printing the last two; the second pass finds
  // pictures of the first already in place.
  progress.setRange(0, 8);
  HtmlPagingC paging;
  paging.setItemsPerFile(std::max(1, itemsPerPage_));
  paging.setItemCount(pictures);
  const PString index =
      paging.writeHtmlReport(folder, root, reportClass, searchLines, searchSourceLines, distributor, &data);
  progress.nextStep();
  progress.setRange(8, 10);
  paging.setItemsPerFile(HtmlPagingC::printRendering);
  const PString printIndex =
      paging.writeHtmlReport(folder, root, reportClass, searchLines, searchSourceLines, distributor, &data);
  progress.nextStep();
  // Pages that did not reach their files (a full disk): the report goes, as without Report.xml.
  // A missing template folder has been said already and writes no page.
  if (index.toQString().isEmpty() || printIndex.toQString().isEmpty()) {
    // Without an "html" folder in the report folder the entry and its Report.xml stay, and
    // failure() remains empty.
    if (!QFileInfo::exists(folder.toQString() + QStringLiteral("/html"))) return PString();
    return failed(folder);
  }
  return index;
}
