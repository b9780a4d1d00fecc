// The part builder's feature records: n features appended and each looked up by name (the name
// index beside the store), beside a plain linear walk over the same records for every name.
// Names are unique, so the walk costs O(n^2) in all and the index O(n).
//
// Counters: "growth", the time over the time at ten times fewer features (at most 12 for a
// linear path); "byWalk", the indexed lookups' time over the walk's at the same size.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "benchRatio.h"
#include "solidedge/seBuildData.h"
#include "standinApplication.h"

namespace {

using namespace selink;

using selinkbench::check;

// A running stand-in application with one part document, and a neutral part of n named features.
class sceneC {
 public:
  explicit sceneC(int64_t features) {
    document_ = dispatchOf(
        callById(app_.documents(), 90005, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")}));
    std::string text = "PART( ITEMS(";
    for (int64_t k = 0; k < features; ++k) text += " BASE( NAME(\"feature" + std::to_string(k) + "\") )";
    text += " ) )";
    part_ = metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
    check(part_.isValidObj());
    metaTreePtrT items = part_.findAttr(mzComStringC("ITEMS"));
    const metaObjectC list(items, false);
    for (int32_t k = 0; k < list.getAttrCount(); ++k) {
      nodes_.push_back(list.getAttrAt(k));
      names_.push_back(mzComStringC(("feature" + std::to_string(k)).c_str()));
    }
  }
  ~sceneC() { document_.reset(); }
  // A builder's part with every feature appended.
  void fill(gen3dPartC& part) const {
    for (metaTreePtrT node : nodes_) (void)part.appendFeature(m3dFeatGenC(node, false));
  }
  IDispatch* document() const { return document_.get(); }
  m3dPartC part() const { return m3dPartC(part_.getThis(), false); }
  const std::vector<mzComStringC>& names() const { return names_; }

 private:
  selinkbench::standinApplicationC app_;
  dispPtrT document_;
  metaObjectC part_;
  std::vector<metaTreePtrT> nodes_;
  std::vector<mzComStringC> names_;
};

mzComStringC nameOf(const m3dFeatGenC& record) {
  return record.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
}

void finish(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void walkLookups(benchmark::State& state) {
  const sceneC scene(state.range(0));
  for (auto _ : state) {
    gen3dPartC part(scene.part(), scene.document());
    scene.fill(part);
    for (const mzComStringC& name : scene.names())
      check(sebuild::findByWalk(part.features, name, nameOf) >= 0);
  }
  finish(state);
}

void indexedLookups(benchmark::State& state) {
  const sceneC scene(state.range(0));
  for (auto _ : state) {
    gen3dPartC part(scene.part(), scene.document());
    scene.fill(part);
    for (const mzComStringC& name : scene.names()) check(part.findFeature(name) != nullptr);
  }
  finish(state);
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(500)->Arg(5000)->Complexity(); }

void ratios() {
  benchratio::growth("walkLookups", {500, 5000});
  benchratio::growth("indexedLookups", {500, 5000});
  benchratio::compareAt("indexedLookups", "walkLookups", {500, 5000}, "byWalk");
}

}  // namespace

// The peer first: the ratios of a benchmark are taken from runs before it.
BENCHMARK(walkLookups)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(indexedLookups)->Apply(sizes)->Unit(benchmark::kMillisecond);

QUIL_BENCHMARK_MAIN(ratios)
