// The tree reader against a plain walk. The tree is L( G( N N ... ) G( ... ) ... ): 1,000 groups
// of 999 nodes, 1,000,001 nodes in all. The reader has handlers for L and G, which descend with
// exeNode, and for N, which counts. The plain walk goes over the same nodes through the store's
// interface and picks the same three actions by comparing each node's name.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"

namespace {

constexpr int kGroups = 1000;
constexpr int kPerGroup = 999;

metaTreePtrT buildTree() {
  std::string group = " G(";
  for (int k = 0; k < kPerGroup; ++k) group += " N";
  group += " )";
  std::string text = "L(";
  for (int g = 0; g < kGroups; ++g) text += group;
  text += " )";
  metaTreePtrT root = nullptr;
  if (!metaops::api() || metaops::api()->parseString(text, &root) != 0) std::abort();
  return root;
}

class descendC : public metaComC {
 public:
  using metaComC::metaComC;
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override {
    for (metaTreePtrT child = content; child; child = metaops::nextSibling(child))
      reader.exeNode(child, data, 0);
  }
};

class countC : public metaComC {
 public:
  using metaComC::metaComC;
  void execute(metaReaderC&, metaTreePtrT, void* data) override { ++*static_cast<int64_t*>(data); }
};

void BM_ReaderDispatch(benchmark::State& state) {
  metaObjectC tree(buildTree(), true);
  metaReaderC reader;
  reader.addCom(new descendC("L"));
  reader.addCom(new descendC("G"));
  reader.addCom(new countC("N"));
  int64_t counted = 0;
  for (auto _ : state) {
    counted = 0;
    reader.execute(tree.getThis(), &counted);
    benchmark::DoNotOptimize(counted);
  }
  if (counted != int64_t{kGroups} * kPerGroup) state.SkipWithError("wrong count");
  state.SetItemsProcessed(state.iterations() * (int64_t{kGroups} * (kPerGroup + 1) + 1));
}

// The same walk without the reader: the name decides, as the handlers do.
void plainWalk(IMetaTreeApi& api, metaTreePtrT node, std::string& name, int64_t& counted) {
  for (; node; (void)api.getNextSibling(node, &node)) {
    if (api.getKeyText(node, &name) != 0) continue;
    if (name == "N") {
      ++counted;
    } else if (name == "L" || name == "G") {
      metaTreePtrT child = nullptr;
      (void)api.getFirstChild(node, &child);
      plainWalk(api, child, name, counted);
    }
  }
}

void BM_PlainWalk(benchmark::State& state) {
  metaObjectC tree(buildTree(), true);
  IMetaTreeApi& api = *metaops::api();
  std::string name;
  int64_t counted = 0;
  for (auto _ : state) {
    counted = 0;
    plainWalk(api, tree.getThis(), name, counted);
    benchmark::DoNotOptimize(counted);
  }
  if (counted != int64_t{kGroups} * kPerGroup) state.SkipWithError("wrong count");
  state.SetItemsProcessed(state.iterations() * (int64_t{kGroups} * (kPerGroup + 1) + 1));
}

}  // namespace

BENCHMARK(BM_ReaderDispatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
