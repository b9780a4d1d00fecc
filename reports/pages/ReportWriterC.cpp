#include "pages/ReportWriterC.h"

#include <algorithm>

#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/displayKeys.h"
#include "manager/ReportDataC.h"
#include "manager/ReportDescriptor.h"
#include "manager/ReportManagerC.h"
#include "pages/HtmlPagingC.h"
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
    pictures += matches->count() + 1;
  }
  return pictures;
}

}  // namespace

PString ReportWriterC::writeReport(const PString& name,
                                   const PRefPtr<IndexTreeDisplayItemChildrenRangeC>& root,
                                   const PRefPtr<IndexTreeNodeC>& indexNode, const PString& reportClass,
                                   bool searchLines, bool searchSourceLines, AssemblyDistributor* distributor,
                                   ReportDataC* reportData) {
  if (!root) return PString();
  const PRefPtr<IndexTreeDisplayItemListC> lines = root->getAllChildren();
  if (!lines) return PString();
  ReportDataC none;
  ReportDataC& data = reportData ? *reportData : none;
  lines->sort(displayIndex(displayKeys::distance, displayKeys::distanceBest));
  const int pictures = collectResults(lines, data);

  ReportManagerC manager;
  ReportDescriptor descriptor(reportClass);
  descriptor.name = name;
  if (indexNode)
    descriptor.indexPath = indexNode->getClassification() + QLatin1Char('/') + indexNode->getClassId();
  if (!manager.addReport(reportClass, descriptor)) return PString();
  PProgress progress(0, 10, 1, false);

  const PString folder = PPathName::MergeDirAndFile(
      PPathName::MergeDirAndFile(manager.getBasePath(), reportClass), descriptor.path);
  data.setPath(PPathName::MergeDirAndFile(folder, "Report.xml"));
  // A report without its Report.xml could not be rendered, mailed or printed again: it goes.
  if (!data.writeReportXml()) {
    (void)manager.deleteReport(reportClass, descriptor.path);
    return PString();
  }

  progress.setRange(0, 8);
  HtmlPagingC paging;
  paging.setItemsPerFile(std::max(1, itemsPerPage_));
  paging.setItemCount(pictures);
  const PString index =
      paging.writeHtmlReport(folder, root, reportClass, searchLines, searchSourceLines, distributor, &data);
  progress.nextStep();
  progress.setRange(8, 10);
  paging.setItemsPerFile(HtmlPagingC::printRendering);
  (void)paging.writeHtmlReport(folder, root, reportClass, searchLines, searchSourceLines, distributor, &data);
  progress.nextStep();
  return index;
}
