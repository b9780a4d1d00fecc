/*
 * Renders the pages of a stored report again from its Report.xml. load() sets the path and reads
 * the data; writeReportIndex() takes the folder from that path, rebuilds a line tree from the
 * stored results and hands it to the page writer, so load() has to come first.
 */
#include "pages/ReportPrintDataC.h"

#include <QFileInfo>

#include "items/IndexTreeDisplayItemChildrenRangeC.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "pages/HtmlPagingC.h"
#include "quilcore/PPathName.h"

void ReportPrintDataC::load(const QString& reportXmlPath) {
  data_.setPath(reportXmlPath);
  data_.readReportXml();
}

PString ReportPrintDataC::writeReportIndex(bool forPrinting) {
  if (data_.getPath().toQString().isEmpty()) return PString();
  const PString folder = PPathName::GetDirectoryFromPath(data_.getPath());
  const PString index = PPathName::MergeDirAndFile(folder, forPrinting ? "index_print.html" : "index.html");
  if (QFileInfo::exists(index.toQString())) return index;
  const QVariant name = data_.getProperty("name");
  const QVariant reportClass = data_.getProperty("ReportClass");
  if (!name.isValid() || !reportClass.isValid()) return PString();
  // A missing property counts as false, so a report without the search flags still renders.
  const auto flag = [this](const char* property) {
    const QVariant value = data_.getProperty(property);
    return value.isValid() && value.toBool();
  };

  // The stored lines, each a result line of its searched item with its matches.
  const PRefPtr<IndexTreeDisplayItemChildrenRangeC> root(new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
  for (const ReportResultMapC::entryS& entry : data_.getResults()) {
    const PRefPtr<IndexTreeDisplayItemCustomSourcesC> line(new IndexTreeDisplayItemCustomSourcesC());
    setDisplayMark(line.operator->(), true);
    line->addSource(entry.key);
    for (const PRefPtr<IndexTreeDisplayItemI>& match : entry.items) line->addChild(match);
    root->addChild(PRefPtr<IndexTreeDisplayItemI>(line.operator->()));
  }
  // The item count stays 0, so this rendering has no progress steps, and screen pages get the
  // default ten lines, whatever page size the report was first written with.
  HtmlPagingC paging;
  if (forPrinting) paging.setItemsPerFile(HtmlPagingC::printRendering);
  return paging.writeHtmlReport(folder, root, reportClass.toString(), flag("SearchLines"),
                                flag("SearchSourceLines"), getAssemblyDistributor(), &data_);
}
