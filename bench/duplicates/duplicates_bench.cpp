// The summary of a duplicate-parts report ("summary": part keys, the similarity table, the
// histogram and the clusters, repeated clusters found by their sorted members in a hash set) over
// 1,000 and 10,000 result lines, beside the comparison of each cluster set with every earlier
// one ("comparison") over the same lines' sets. Half of the lines repeat the cluster of the line
// before them, as a part found by its own duplicate does.
// "vs_comparison" at 10,000: at most 0.1; "growth" of the summary: at most 15.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>
#include <map>

#include "benchRatio.h"
#include "duplicates/DuplicateReportSummaryGeneratorC.h"
#include "items/IndexTreeDisplayItemChildrenRangeC.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/displayKeys.h"
#include "manager/ReportDataC.h"

namespace {

using itemP = PRefPtr<IndexTreeDisplayItemI>;
using rootP = PRefPtr<IndexTreeDisplayItemChildrenRangeC>;

itemP part(int group, int member, double distance) {
  const PRefPtr<IndexTreeDisplayItemCustomC> item(new IndexTreeDisplayItemCustomC());
  item->setValue(displayIndex(64), QVariant(QStringLiteral("NORM")));
  item->setValue(displayIndex(65), QVariant(QString("G%1/P%2").arg(group).arg(member)));
  item->setValue(displayIndex(displayKeys::lineId), QVariant(member));
  item->setValue(displayIndex(displayKeys::distance, displayKeys::distanceBest), QVariant(distance));
  return itemP(item.operator->());
}

// Lines in pairs: the first part of a group with the other two, then the second with the others.
rootP reportRoot(int lines) {
  const rootP root(new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
  for (int n = 0; n < lines; ++n) {
    const int group = n / 2, searched = n % 2;
    const PRefPtr<IndexTreeDisplayItemCustomSourcesC> line(new IndexTreeDisplayItemCustomSourcesC());
    line->addSource(part(group, searched, 0));
    for (int member = 0; member < 3; ++member)
      if (member != searched) line->addChild(part(group, member, 0.01 * ((n + member) % 10)));
    root->addChild(itemP(line.operator->()));
  }
  return root;
}

// The members of each line's cluster, in line order.
QList<QSet<QString>> clusterSets(const rootP& root) {
  QList<QSet<QString>> sets;
  const PRefPtr<IndexTreeDisplayItemListC> lines = root->getAllChildren();
  for (int n = 0; n < lines->count(); ++n) {
    auto* line = dynamic_cast<IndexTreeDisplayItemCustomSourcesC*>(lines->getItem(n).operator->());
    QSet<QString> members{DuplicateReportSummaryGeneratorC::partKey(*line->getSources()->getItem(0))};
    const PRefPtr<IndexTreeDisplayItemListC> matches = line->getChildList(IndexTreeDisplayItemI::childsAll);
    for (int m = 0; m < matches->count(); ++m)
      members.insert(DuplicateReportSummaryGeneratorC::partKey(*matches->getItem(m)));
    sets.append(members);
  }
  return sets;
}

void comparison(benchmark::State& state) {
  const QList<QSet<QString>> sets = clusterSets(reportRoot(int(state.range(0))));
  for (auto _ : state) {
    QList<QSet<QString>> kept;
    for (const QSet<QString>& set : sets) {
      bool repeated = false;
      for (const QSet<QString>& earlier : kept)
        if (earlier == set) {
          repeated = true;
          break;
        }
      if (!repeated) kept.append(set);
    }
    if (kept.size() != sets.size() / 2) state.SkipWithError("the repeated clusters were not dropped");
    benchmark::DoNotOptimize(kept);
  }
}

void summary(benchmark::State& state) {
  const int lines = int(state.range(0));
  const rootP root = reportRoot(lines);
  ReportDataC data;
  data.setProperty("SearchedParts", lines);
  data.setProperty("threshold", 90);
  for (auto _ : state) {
    DuplicateReportSummaryGeneratorC generator(&data);
    const itemP item = generator.createSummaryItem(itemP(root.operator->()));
    const ClusterChartDataC clusters =
        item->getValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(QString("SUMMARY_CLUSTER"))))
            .value<ClusterChartDataC>();
    if (clusters.points.value(1) != lines / 2) state.SkipWithError("the repeated clusters were not dropped");
    benchmark::DoNotOptimize(item);
  }
}

// The peers first.
BENCHMARK(comparison)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(summary)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void setup() {
  static int argc = 1;
  static char name[] = "duplicates_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  benchratio::compareAt("summary", "comparison", {1000, 10000}, "vs_comparison");
  benchratio::growth("summary", {1000, 10000});
}

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
