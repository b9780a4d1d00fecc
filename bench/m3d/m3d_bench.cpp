// Scaling N bounding boxes ("BBOX3D" with two corner points) under one node: through the child
// walk, which dispatches each child by its element name to the registered prototype, and by typed
// calls of the bounding-box class on the same children. The dispatch must cost at most twice the
// typed calls, and ten times N at most twelve times the time.
#include <benchmark/benchmark.h>

#include <string>

#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

metaObjectC boxes(int64_t n) {
  std::string text = "X(";
  for (int64_t k = 0; k < n; ++k) text += " BBOX3D( POINTS3D( POINT3D(0 0 0) POINT3D(10 20 30) ) )";
  text += " )";
  return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
}

// Alternates 2 and 0.5, so the numbers stay where they started.
double factor(int64_t iteration) { return iteration % 2 ? 0.5 : 2.0; }

void perBox(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void dispatchedScaleChildren(benchmark::State& state) {
  const metaObjectC tree = boxes(state.range(0));
  const m3dGeomOpBaseC parent(tree.getThis(), false);
  const mzComStringC key("BBOX3D");
  int64_t i = 0;
  for (auto _ : state) parent.scaleChildren(factor(i++), key);
  perBox(state);
}

void typedScale(benchmark::State& state) {
  const metaObjectC tree = boxes(state.range(0));
  int64_t i = 0;
  for (auto _ : state) {
    const double f = factor(i++);
    for (metaTreePtrT child = metaops::firstChild(tree.getThis()); child;
         child = metaops::nextSibling(child)) {
      benchmark::DoNotOptimize(m3dBoundingBoxC(child, false).scale(f));
    }
  }
  perBox(state);
}

BENCHMARK(dispatchedScaleChildren)->RangeMultiplier(10)->Range(1000, 10000)->Complexity(benchmark::oN);
BENCHMARK(typedScale)->RangeMultiplier(10)->Range(1000, 10000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
