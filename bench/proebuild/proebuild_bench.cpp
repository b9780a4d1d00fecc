// The generator's part build data: n features registered and each looked up by name through the
// registry (its name index), beside a plain linear search over the same entries in the same
// iteration (bench::timeBesidePeer). The search compares with the entries' names read once into
// a list, the cheapest linear search there is; names are unique, so it costs O(n^2) in all and
// the registry O(n).
//
// Counters: "x_linear", the registry's time over the search's; "linear_ms", the search's time;
// "growth", the registry's time over its time at ten times fewer features (at most 12 for a
// linear path), "linear_growth" the same of the search (about 100). Run with TAVORIN naming the
// installation.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../besidePeer.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "benchRatio.h"
#include "proe/ProEPartData.h"

namespace {

void check(bool condition) {
  if (!condition) {
    std::fprintf(stderr, "proebuild_bench: a lookup went wrong\n");
    std::abort();
  }
}

// A neutral part of n named features and their names.
class sceneC {
 public:
  explicit sceneC(int64_t features) {
    std::string text = "PART( ITEMS(";
    for (int64_t k = 0; k < features; ++k) text += " BASE( NAME(\"feature" + std::to_string(k) + "\") )";
    text += " ) )";
    part_ = metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
    check(part_.isValidObj());
    // Walked sibling by sibling: counting or indexing the children anew for each would cost
    // O(n^2) before the first iteration.
    const metaTreePtrT items = part_.findAttr(mzComStringC("ITEMS"));
    for (metaTreePtrT node = metaops::firstChild(items); node; node = metaops::nextSibling(node)) {
      names_.push_back(mzComStringC(("feature" + std::to_string(nodes_.size())).c_str()));
      nodes_.push_back(node);
    }
  }
  // The part's data with every feature registered, the k-th as CAD feature id k.
  void fill(ProEPartDataC& data) const {
    for (size_t k = 0; k < nodes_.size(); ++k)
      (void)data.addBuiltFeature(nodes_[k], ProFeature{PRO_FEATURE, static_cast<int>(k), nullptr});
  }
  m3dPartC part() const { return m3dPartC(part_.getThis(), false); }
  const std::vector<mzComStringC>& names() const { return names_; }

 private:
  metaObjectC part_;
  std::vector<metaTreePtrT> nodes_;
  std::vector<mzComStringC> names_;
};

mzComStringC nameOf(const ProEBuiltFeatureC& entry) {
  const metaTreePtrT name = entry.feature.metaFeature.findAttr(mzComStringC("NAME"));
  return name ? metaObjStrC(name, false).getOrEmpty() : mzComStringC();
}

void BM_RegisteredLookups(benchmark::State& state) {
  const sceneC scene(state.range(0));
  bench::timeBesidePeer(
      state, "linear",
      [&] {
        ProEPartDataC data(scene.part());
        scene.fill(data);
        int id = 0;
        for (const mzComStringC& name : scene.names()) {
          const ProEBuiltFeatureC* found = data.findBuiltFeature(name);
          check(found && found->feature.proFeature.id == id++);
        }
      },
      [&] {
        ProEPartDataC data(scene.part());
        scene.fill(data);
        std::vector<mzComStringC> entryNames;
        for (uint32_t k = 0; k < data.features.count(); ++k) entryNames.push_back(nameOf(data.features[k]));
        int id = 0;
        for (const mzComStringC& name : scene.names()) {
          const ProEBuiltFeatureC* found = nullptr;
          for (uint32_t k = 0; k < data.features.count() && !found; ++k)
            if (entryNames[k] == name) found = &data.features[k];
          check(found && found->feature.proFeature.id == id++);
        }
      });
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // The growth over the run at ten times fewer features, of the registry and of the search; the
  // sizes run in order, so that run is done.
  static std::map<int64_t, std::pair<double, double>> perSize;
  const double linearMs = state.counters["linear_ms"].value;
  const double subjectMs = state.counters["x_linear"].value * linearMs;
  perSize[state.range(0)] = {subjectMs, linearMs};
  const auto smaller = perSize.find(state.range(0) / 10);
  if (smaller != perSize.end() && smaller->second.first > 0 && smaller->second.second > 0) {
    state.counters["growth"] = subjectMs / smaller->second.first;
    state.counters["linear_growth"] = linearMs / smaller->second.second;
  }
}

void ratios() {}

}  // namespace

BENCHMARK(BM_RegisteredLookups)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->MinTime(0.2)
    ->Unit(benchmark::kMillisecond);

QUIL_BENCHMARK_MAIN(ratios)
