// Conversion of a point run of N points: a long straight stretch (every point but the last is
// merged away), and a run of straight stretches and arcs. The time per point must stay constant
// as N grows to 100,000.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "QuilMetaApi/math/metaAngle.h"
#include "QuilMetaApi/mbase/mBaseIntCrv2d.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

vectorC2d<double> polar(double degrees) {
  return {std::cos(metaDegToRad(degrees)), std::sin(metaDegToRad(degrees))};
}

// kind 0: one straight stretch; 1: stretches of 20 points alternating with arcs of 20 points.
shapePointsT run(int64_t n, int kind) {
  shapePointsT points;
  vectorC2d<double> at(0, 0);
  double heading = 0;
  for (int64_t k = 0; k < n; ++k) {
    if (!points.add(at)) std::abort();
    if (kind == 1 && (k / 20) % 2 == 1) heading += 3;
    at += polar(heading);
  }
  return points;
}

void perPoint(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void classify(benchmark::State& state) {
  const shapePointsT points = run(state.range(0), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    shapePointsT work = points;
    pageMemC<int32_t> codes;
    state.ResumeTiming();
    classifyCurvePoints(work, codes, 0.01);
    benchmark::DoNotOptimize(codes.count());
  }
  perPoint(state);
}

void convertToShapes(benchmark::State& state) {
  if (!metaops::api()) std::abort();
  const shapePointsT points = run(state.range(0), static_cast<int>(state.range(1)));
  const mBaseIntCrv2dC curve = mBaseIntCrv2dC::create(1);
  for (uint32_t k = 0; k < points.count(); ++k) curve.getCrvPoints().addPoint(points[k]);
  for (auto _ : state) {
    const metaObjectC target = metaObjectC::create("T", true);
    benchmark::DoNotOptimize(curve.convertToShapes(0.01, target));
  }
  perPoint(state);
}

}  // namespace

BENCHMARK(classify)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(convertToShapes)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
