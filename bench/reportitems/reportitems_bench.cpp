// The first use of stored report results: 1,000 and 10,000 catalog results read back as delegate
// factories make their targets (the catalog's lookup by classification and class id, a visible
// node of category "cat" preferred), beside the same targets found by a walk of the catalog tree
// per result, in a generated catalog of 10,000 parts. "vs_walk" (at 10,000 at most 0.1) and
// "growth" (10 times the results: at most 12). One iteration uses every result once.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "benchRatio.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"
#include "items/IndexTreeDisplayItemDelegateFactoryC.h"
#include "items/displayKeys.h"

namespace {

constexpr int catalogParts = 10000;
const QString classification = QStringLiteral("GEN");
const QString catalogCategory = QStringLiteral("cat");

// The class ids of the results, spread over the catalog.
std::vector<QString> classIdsOf(int64_t results) {
  std::vector<QString> ids;
  const int64_t step = catalogParts / results;
  for (int64_t n = 0; n < results; ++n) ids.push_back(QString("F%1/P%2").arg(n * step / 100).arg(n * step));
  return ids;
}

void walk(IndexTreeNodeC* node, const QString& classId, IndexTreeNodeListC& found) {
  if (node->getClassification() == classification && node->getClassId() == classId) found.append(node);
  for (IndexTreeNodeC* child : node->getChilds()) walk(child, classId, found);
}

// The target of a catalog result found by walking the tree, as a delegate factory makes it.
PRefPtr<IndexTreeDisplayItemI> walkedTarget(const QString& classId) {
  IndexTreeNodeListC found;
  walk(IndexTreeC::instance()->getRoot(), classId, found);
  IndexTreeNodeC* chosen = found.first();
  for (IndexTreeNodeC* node : found)
    if (node->getCategoryName() == catalogCategory && node->isVisible()) {
      chosen = node;
      break;
    }
  if (!chosen) return PRefPtr<IndexTreeDisplayItemI>();
  PRefPtr<IndexTreeDisplayItemI> item(new IndexTreeDisplayItemC(chosen));
  item->setDisplayValue(displayIndex(displayKeys::lineId), QVariant(-1));
  item->setDisplayValue(displayIndex(displayKeys::subLineId), QVariant(0));
  item->setDisplayValue(displayIndex(displayKeys::distance, displayKeys::distanceBest), QVariant(0.5));
  return item;
}

void treeWalk(benchmark::State& state) {
  const std::vector<QString> ids = classIdsOf(state.range(0));
  for (auto _ : state) {
    int64_t made = 0;
    for (const QString& id : ids) made += walkedTarget(id) ? 1 : 0;
    if (made != state.range(0)) state.SkipWithError("a result has no node");
  }
}

void firstUse(benchmark::State& state) {
  const std::vector<QString> ids = classIdsOf(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<PRefPtr<IndexTreeDisplayItemDelegateFactoryC>> stored;
    for (const QString& id : ids)
      stored.emplace_back(new IndexTreeDisplayItemDelegateFactoryC(
          PString("IndexTreeDisplayItemC"), PString(classification), PString(id), -1, 0, 0.5));
    state.ResumeTiming();
    int64_t made = 0;
    for (const PRefPtr<IndexTreeDisplayItemDelegateFactoryC>& result : stored)
      made += result->getTarget() ? 1 : 0;
    state.PauseTiming();
    if (made != state.range(0)) state.SkipWithError("a result has no node");
    stored.clear();
    state.ResumeTiming();
  }
}

BENCHMARK(treeWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(firstUse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The process's catalog: a generated one, read from a file the environment names.
void setup() {
  QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath("generated.catalog");
  QFile file(path);
  if (!folder.isValid() || !file.open(QIODevice::WriteOnly) ||
      file.write(QByteArray::fromStdString(geomcoreGenerateCatalog(catalogParts))) < 0) {
    std::fprintf(stderr, "the generated catalog cannot be written to %s\n", qUtf8Printable(path));
    std::exit(1);
  }
  file.close();
  geomcoreSetCatalogFixture(QFile::encodeName(path).constData());
  if (!IndexTreeC::instance()->getRoot()) {
    std::fprintf(stderr, "the generated catalog is refused: %s\n",
                 IndexTreeC::instance()->getMessage().c_str());
    std::exit(1);
  }
  benchratio::compareAt("firstUse", "treeWalk", {1000, 10000}, "vs_walk");
  benchratio::growth("firstUse", {1000, 10000});
}

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
