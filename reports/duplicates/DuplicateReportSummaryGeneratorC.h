// The summary page of a duplicate-parts report: how many parts were searched, how many take part
// in a duplicate pair, how many parts reach each similarity level from the report's threshold up
// to 100 percent, and how many duplicate clusters of each size there are. The generator computes
// these into one summary item from the report's result lines (each a searched part, its source,
// with the parts found as its children); the tags "summary_histogram" and "summary_cluster" give
// the chart data as text. Made again for every rendering, also of a stored report. GUI thread.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <cstdint>

#include "geomcore/PStaticHtmlBase.h"
#include "manager/ReportGeneratorI.h"

class ReportDataC;

// The histogram: for the levels xmin, xmin + 1, ..., 100 the number of parts at least that similar;
// ymax, the count axis's end, a multiple of ten.
struct HistogramChartDataC {
  int32_t xmin = 0;
  int32_t ymax = 0;
  QList<int> points;
};

// The clusters: for 1, 2, ..., count duplicates of a part the number of clusters of that size;
// maxCount, the largest of these numbers.
struct ClusterChartDataC {
  int32_t count = 0;
  int32_t maxCount = 0;
  QList<int> points;
};

Q_DECLARE_METATYPE(HistogramChartDataC)
Q_DECLARE_METATYPE(ClusterChartDataC)

class DuplicateReportSummaryGeneratorC : public SummaryGeneratorI {
 public:
  // The report's data (not owned) gives the properties "SearchedParts" and "threshold".
  explicit DuplicateReportSummaryGeneratorC(ReportDataC* data) : data_(data) {}

  // A new item with the values "SUMMARY_SEARCHEDPARTS", "SUMMARY_HISTOGRAM", "SUMMARY_CLUSTER"
  // and "SUMMARY_DUPLICATECANDIDATES"; without them when "SearchedParts" is missing or no integer.
  PRefPtr<IndexTreeDisplayItemI> createSummaryItem(PRefPtr<IndexTreeDisplayItemI> root) override;
  // Appends a SummaryHistogramUserObj and a SummaryClusterUserObj of the engine.
  void addUserObjects(PStaticHtml* engine, QList<PStaticUserObjBase*>& objects) override;
  int getStepCount() const override { return 0; }

  // What stands for one part in the summary: its classification, class id and line id, so that
  // two table lines of one catalog part are two parts.
  static QString partKey(const IndexTreeDisplayItemI& item);

 private:
  ReportDataC* data_;
};

// "summary_histogram xmin", "ymax" or "points" ("[level, parts]," pairs, the last comma left out)
// of the summary item (the line item).
class SummaryHistogramUserObj : public PStaticUserObjBase {
 public:
  explicit SummaryHistogramUserObj(PStaticHtmlBase* engine) : PStaticUserObjBase(engine) { objType_ = 4; }
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;
};

// "summary_cluster count", "maxCount" or "points" ("[duplicates, clusters]," pairs from one
// duplicate on, the last comma left out) of the summary item (the line item).
class SummaryClusterUserObj : public PStaticUserObjBase {
 public:
  explicit SummaryClusterUserObj(PStaticHtmlBase* engine) : PStaticUserObjBase(engine) { objType_ = 4; }
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;
};
