// findNodesByClassId over generated catalogs of 10,000 and 100,000 parts beside a linear walk of
// every node that compares classification and class id: "vs_walk" (at 100,000 at most 0.01) and
// "growth" (10 times the parts: at most 2).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchRatio.h"
#include "geomcore/geomcoreCatalog.h"

namespace {

struct catalogS {
  std::unique_ptr<IndexTreeC> index;
  std::vector<QString> classIds;  // spread over the whole catalog
};

const catalogS& catalogOf(int64_t parts) {
  static std::map<int64_t, catalogS> made;
  catalogS& c = made[parts];
  if (!c.index) {
    c.index = geomcoreReadCatalogText(geomcoreGenerateCatalog(static_cast<int>(parts)), "");
    for (int64_t n = 0; n < parts; n += parts / 64)
      c.classIds.push_back(QString("F%1/P%2").arg(n / 100).arg(n));
  }
  return c;
}

const QString classification = QStringLiteral("GEN");

void linearWalk(benchmark::State& state) {
  const catalogS& c = catalogOf(state.range(0));
  size_t k = 0;
  for (auto _ : state) {
    const QString& id = c.classIds[k++ % c.classIds.size()];
    IndexTreeNodeListC found;
    for (IndexTreeNodeC* node : c.index->getAllNodes())
      if (node->getClassification() == classification && node->getClassId() == id) found.append(node);
    benchmark::DoNotOptimize(found.count());
  }
}

void findNodesByClassId(benchmark::State& state) {
  const catalogS& c = catalogOf(state.range(0));
  size_t k = 0;
  for (auto _ : state) {
    const IndexTreeNodeListC found =
        c.index->findNodesByClassId(classification, c.classIds[k++ % c.classIds.size()]);
    benchmark::DoNotOptimize(found.count());
  }
}

BENCHMARK(linearWalk)->Arg(10000)->Arg(100000);
BENCHMARK(findNodesByClassId)->Arg(10000)->Arg(100000);

void ratios() {
  benchratio::compareAt("findNodesByClassId", "linearWalk", {10000, 100000}, "vs_walk");
  benchratio::growth("findNodesByClassId", {10000, 100000});
}

}  // namespace

QUIL_BENCHMARK_MAIN(ratios)
