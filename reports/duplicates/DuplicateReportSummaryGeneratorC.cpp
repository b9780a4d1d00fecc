/*
 * Condenses the groups of a duplicate report into one summary item and turns its chart values into
 * text for the page's tags. createSummaryItem reads the result lines once, keeping the highest
 * similarity per part and each distinct cluster, and stores the counts and two chart structures as
 * values of the item. When the page is rendered, the two user objects read those values back
 * through resolveChartTag, with chartTagS supplying the names and fields of each chart. The value
 * names written in createSummaryItem must therefore match those in chartTagS.
 */
#include "duplicates/DuplicateReportSummaryGeneratorC.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "geomcore/PStaticHtml.h"
#include "items/IndexTreeDisplayItemChildrenRangeC.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/displayKeys.h"
#include "items/reportLines.h"
#include "manager/ReportDataC.h"

namespace {

// The highest level of the histogram.
constexpr int fullSimilarity = 100;

// 100 - 100 × the distance, rounded half up. Distances that are no number or far outside [0, 1]
// (only a damaged result carries them) are held to a range in which the rounding is defined.
double similarityOf(const QVariant& distance) {
  // A distance of 0.123 gives 87.7 and is rounded to 88.
  const double raw = 100.0 - 100.0 * distance.toDouble();
  // Checked before the clamp, which would let a NaN through to the rounding.
  if (std::isnan(raw)) return 0.0;
  return double(qRound(std::clamp(raw, -1e6, 1e6)));
}

// A part can occur in several pairs, and its best one decides: 80, 92 and 85 leave 92.
void keepHighest(QHash<QString, double>& table, const QString& key, double similarity) {
  auto found = table.find(key);
  if (found == table.end())
    table.insert(key, similarity);
  else if (*found < similarity)
    *found = similarity;
}

// For each level from lowest to 100, the number of similarities at least that high.
QList<int> levelCounts(const QHash<QString, double>& table, int lowest) {
  // Above 100 there is no level to count, and the size computed below would be zero or wrap around
  // to a huge number.
  if (lowest > fullSimilarity) return {};
  std::vector<int> atLevel(size_t(fullSimilarity - lowest + 1), 0);
  for (const double similarity : table) {
    // Also keeps the index below from becoming negative.
    if (similarity < lowest) continue;
    // Similarities above 100 are counted at level 100, the last slot.
    ++atLevel[size_t(std::min(int(similarity), fullSimilarity) - lowest)];
  }
  QList<int> points;
  points.reserve(int(atLevel.size()));
  int atLeast = 0;
  // Adds up from the top level down, so that each point includes the levels above it. With lowest
  // 98 and the similarities 98, 99, 100, 100 the slots hold 1, 1, 2 and the points become 4, 3, 2.
  for (auto level = atLevel.rbegin(); level != atLevel.rend(); ++level) points.prepend(atLeast += *level);
  return points;
}

// What the tags of one chart are called and read.
template <class chartT>
struct chartTagS;

template <>
struct chartTagS<HistogramChartDataC> {
  static constexpr const char* tag = "summary_histogram";
  static constexpr const char* value = "SUMMARY_HISTOGRAM";
  static constexpr const char* first = "xmin";
  static constexpr const char* second = "ymax";
  static int firstValue(const HistogramChartDataC& chart) { return chart.xmin; }
  static int secondValue(const HistogramChartDataC& chart) { return chart.ymax; }
  // The first point belongs to xmin: with xmin 70, point 2 stands for 72 percent.
  static int level(const HistogramChartDataC& chart, int point) { return chart.xmin + point; }
};

template <>
struct chartTagS<ClusterChartDataC> {
  static constexpr const char* tag = "summary_cluster";
  static constexpr const char* value = "SUMMARY_CLUSTER";
  static constexpr const char* first = "count";
  static constexpr const char* second = "maxCount";
  static int firstValue(const ClusterChartDataC& chart) { return chart.count; }
  static int secondValue(const ClusterChartDataC& chart) { return chart.maxCount; }
  // The first point stands for one duplicate, because a cluster without duplicates is not charted.
  static int level(const ClusterChartDataC&, int point) { return point + 1; }
};

// Answers one chart tag from the summary item: 1 when the result was set, 0 when the tag, its
// parameter or the item does not fit. On 0 the result is left as it was.
template <class chartT>
int resolveChartTag(PStaticHtmlBase* engine, const PStaticItemT& line, const PString& tag, PString& result) {
  using names = chartTagS<chartT>;
  if (!engine->CompareKey(tag, names::tag)) return 0;
  PStringList params;
  engine->GetKeyParams(tag, params);
  if (params.isEmpty() || !line) return 0;
  const QVariant value = line->getValue(displayIndex(names::value));
  // A summary item made without "SearchedParts" lacks the value. Without this check, the
  // conversion would deliver a default chart and the page would show zeros as if they had been
  // computed.
  if (value.userType() != qMetaTypeId<chartT>()) return 0;
  const chartT chart = value.value<chartT>();
  const QString param = params.first().toQString();
  if (param == QLatin1String(names::first)) {
    result = QString::number(names::firstValue(chart));
  } else if (param == QLatin1String(names::second)) {
    result = QString::number(names::secondValue(chart));
  } else if (param == QLatin1String("points")) {
    QString pairs;
    for (int i = 0; i < chart.points.size(); ++i)
      pairs += QString("[%1, %2],").arg(names::level(chart, i)).arg(chart.points[i]);
    // Takes off the last comma; with no points the text is empty and stays so.
    pairs.chop(1);
    // The pairs go behind the text the result already holds, whereas the two numbers above replace
    // it. For xmin 98 and the points 4, 3, 2 the pairs are "[98, 4],[99, 3],[100, 2]".
    result = result.toQString() + pairs;
  } else {
    return 0;
  }
  return 1;
}

}  // namespace

QString DuplicateReportSummaryGeneratorC::partKey(const IndexTreeDisplayItemI& item) {
  // Each text behind its length, so that no two parts give the same key.
  const QString classification = item.getClassificationName().toQString();
  const QString classId = item.getClassId().toQString();
  return QString::number(classification.size()) + ':' + classification + QString::number(classId.size()) +
         ':' + classId + QString::number(item.getLineId());
}

PRefPtr<IndexTreeDisplayItemI> DuplicateReportSummaryGeneratorC::createSummaryItem(
    PRefPtr<IndexTreeDisplayItemI> root) {
  const PRefPtr<IndexTreeDisplayItemCustomC> summary(new IndexTreeDisplayItemCustomC());
  // Both pointers refer to one object, so values set on summary later also show in answer.
  const PRefPtr<IndexTreeDisplayItemI> answer(summary.operator->());
  const QVariant searched = data_ ? data_->getProperty("SearchedParts") : QVariant();
  bool isNumber = false;
  const int searchedParts = searched.isValid() ? searched.toInt(&isNumber) : 0;
  // Also covers a null data_, so the code below can use data_ without another check.
  if (!isNumber) return answer;
  summary->setValue(displayIndex("SUMMARY_SEARCHEDPARTS"), QVariant(searchedParts));

  static const PRefPtr<DisplayIndexC> distanceIndex =
      displayIndex(displayKeys::distance, displayKeys::distanceBest);
  QHash<QString, double> similarities;  // part key -> its highest similarity
  // Each cluster once, by its members in sorted order; and the clusters per number of duplicates.
  QSet<QStringList> clusters;
  QHash<int, int> clustersOfSize;
  int largest = 0;
  const PRefPtr<IndexTreeDisplayItemListC> lines = reportLinesOf(root);
  for (int n = 0; lines && n < lines->count(); ++n) {
    const PRefPtr<IndexTreeDisplayItemI> line = lines->getItem(n);
    const auto* sourcesLine = dynamic_cast<const IndexTreeDisplayItemCustomSourcesC*>(line.operator->());
    if (!sourcesLine) continue;
    const PRefPtr<IndexTreeDisplayItemI> source = firstSourceOf(*sourcesLine);
    if (!source) continue;
    const QString sourceKey = partKey(*source);
    // The set sorts the keys and drops repeated ones. A with matches B and C, and B with matches A
    // and C, therefore give the same list and count as one cluster.
    std::set<QString> members{sourceKey};
    const PRefPtr<IndexTreeDisplayItemListC> matches = line->getChildList(IndexTreeDisplayItemI::childsAll);
    for (int m = 0; matches && m < matches->count(); ++m) {
      const PRefPtr<IndexTreeDisplayItemI> match = matches->getItem(m);
      if (!match) continue;
      const QString matchKey = partKey(*match);
      members.insert(matchKey);
      const double similarity = similarityOf(match->getValue(distanceIndex));
      // Both sides of the pair get the similarity, so a part that was only found, not searched,
      // counts as a candidate too.
      keepHighest(similarities, sourceKey, similarity);
      keepHighest(similarities, matchKey, similarity);
    }
    QStringList cluster(members.begin(), members.end());
    // Only the cluster count skips a repeated cluster; its similarities have already been taken in
    // above.
    if (clusters.contains(cluster)) continue;
    clusters.insert(cluster);
    // The source is not its own duplicate: three members make two duplicates.
    const int duplicates = int(members.size()) - 1;
    ++clustersOfSize[duplicates];
    largest = std::max(largest, duplicates);
  }

  HistogramChartDataC histogram;
  const QVariant threshold = data_->getProperty("threshold");
  // Levels start at 0 percent at the lowest: below it there is no similarity, and a stored
  // threshold far below would make millions of levels.
  histogram.xmin = std::max(threshold.toInt(), 0);
  histogram.points = levelCounts(similarities, histogram.xmin);
  // The list is empty when the threshold is above 100, and then there is no element to read.
  const int most =
      histogram.points.isEmpty() ? 0 : *std::max_element(histogram.points.begin(), histogram.points.end());
  // Rounds up to the next multiple of ten: 23 becomes 30, 30 stays 30 and 0 stays 0.
  histogram.ymax = (most + 9) / 10 * 10;
  summary->setValue(displayIndex("SUMMARY_HISTOGRAM"), QVariant::fromValue(histogram));

  ClusterChartDataC chart;
  chart.count = largest;
  for (int duplicates = 1; duplicates <= largest; ++duplicates) {
    // Sizes without a cluster yield 0 and keep their place, since the position gives the size.
    // Four clusters of one duplicate and one of three give the points 4, 0, 1, with count 3 and
    // maxCount 4.
    chart.points.append(clustersOfSize.value(duplicates));
    chart.maxCount = std::max(chart.maxCount, chart.points.last());
  }
  summary->setValue(displayIndex("SUMMARY_CLUSTER"), QVariant::fromValue(chart));
  summary->setValue(displayIndex("SUMMARY_DUPLICATECANDIDATES"), QVariant(int(similarities.size())));
  return answer;
}

// The objects are new on each call and the generator keeps no pointer to them; they are left to
// the owner of the list.
void DuplicateReportSummaryGeneratorC::addUserObjects(PStaticHtml* engine,
                                                      QList<PStaticUserObjBase*>& objects) {
  objects.append(new SummaryHistogramUserObj(engine));
  objects.append(new SummaryClusterUserObj(engine));
}

int SummaryHistogramUserObj::ResolveTag(const PStaticItemT&, const PStaticItemT& line, const PString& tag,
                                        PString& result) {
  return resolveChartTag<HistogramChartDataC>(engine_, line, tag, result);
}

int SummaryClusterUserObj::ResolveTag(const PStaticItemT&, const PStaticItemT& line, const PString& tag,
                                      PString& result) {
  return resolveChartTag<ClusterChartDataC>(engine_, line, tag, result);
}
