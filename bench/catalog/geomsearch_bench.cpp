// The similarity search of the catalog's geometric index: every part of a generated catalog
// searched once (worst result 90, 10 results), at 10,000 and 100,000 parts, beside the same
// search walking every sample at 10,000. "vs_scan" (at 10,000: at most 0.1) and "growth" (10
// times the parts: at most 15, so n log n and not n squared). One iteration searches every part.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "benchRatio.h"
#include "geomcore/geomcoreCatalog.h"
#include "geomcore/geomcoreSearch.h"
#include "geomcore/prxIndexSearch.h"

namespace {

struct catalogS {
  std::unique_ptr<IndexTreeC> index;
  std::vector<QString> paths;  // of every visible part
};

const catalogS& catalogOf(int64_t parts) {
  static std::map<int64_t, catalogS> made;
  catalogS& c = made[parts];
  if (!c.index) {
    c.index = geomcoreReadCatalogText(geomcoreGenerateSearchCatalog(static_cast<int>(parts), 1), "");
    for (const IndexTreeNodeC* node : c.index->getAllNodes())
      if (node->isPrj() && node->isVisible()) c.paths.push_back(node->getResolvedDataPath());
  }
  return c;
}

void searchEveryPart(benchmark::State& state, bool linear) {
  const catalogS& c = catalogOf(state.range(0));
  prxIndexSearchC* search = new prxIndexSearchC(c.index.get(), new ProxyIndexSettingsC());
  const mzComPtrC held(static_cast<mzIDispatch*>(search));
  search->setLinearScan(linear);
  prxIndexGeomSearchC* geom = prxCastTo<prxIndexGeomSearchC>(search->AddSearchObject("GeomSearch"));
  geom->setSearchTemplate(PString("Form"));
  geom->setWorstResult(90);
  geom->setMaxResultCount(10);
  prxIndexTreeC* tree = new prxIndexTreeC();
  const mzComPtrC treeHeld(static_cast<mzIDispatch*>(tree));
  (void)search->searchSpace(PString("Form"));  // made once per index search, before the runs
  for (auto _ : state) {
    int64_t found = 0;
    for (const QString& path : c.paths) {
      geom->setSample(mzComPtrT<prxGeomSampleDataC>(geom->GetSampleData(path)));
      prxIndexSearchResultSetC* set = prxCastTo<prxIndexSearchResultSetC>(tree->StartSearch(search));
      const mzComPtrC setHeld(static_cast<mzIDispatch*>(set));
      if (set->StartSearch(search)) found += set->Count();
    }
    benchmark::DoNotOptimize(found);
  }
}

void scanEveryPart(benchmark::State& state) { searchEveryPart(state, true); }
void indexEveryPart(benchmark::State& state) { searchEveryPart(state, false); }

BENCHMARK(scanEveryPart)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(indexEveryPart)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void ratios() {
  benchratio::compare("indexEveryPart/10000", "scanEveryPart/10000", "vs_scan");
  benchratio::growth("indexEveryPart", {10000, 100000});
}

}  // namespace

QUIL_BENCHMARK_MAIN(ratios)
