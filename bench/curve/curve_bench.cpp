// Conversion of a point run of N points: a long straight stretch (every point but the last is
// merged away), and a run of straight stretches and arcs. The time per point must stay constant
// as N grows to 100,000.
//
// Beside both, the naive classification: the same decisions, with each point it removes taken out
// of the array at once (the points after it move down), and the conversion built on it; that is
// quadratic, so it runs up to 10,000 points. Counters: "growth", the time over the time at a tenth
// of the points; "vsRemovingPoints", the time over the naive one's at the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "QuilMetaApi/math/geom2d.h"
#include "QuilMetaApi/math/metaAngle.h"
#include "QuilMetaApi/mbase/mBaseArc2d.h"
#include "QuilMetaApi/mbase/mBaseCircle2d.h"
#include "QuilMetaApi/mbase/mBaseIntCrv2d.h"
#include "QuilMetaApi/mbase/mBaseLine2d.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "benchRatio.h"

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

vectorC2d<double> unit(const vectorC2d<double>& v) { return v / v.length(); }

// classifyCurvePoints as first written: a removed point leaves the array at once.
void classifyByRemovingPoints(shapePointsT& points, pageMemC<int32_t>& codes, double tolerance) {
  codes.removeAll();
  const auto code = [&codes](int32_t value) {
    if (!codes.add(value)) std::abort();
  };
  const double merge = 1 - tolerance / 100;
  for (uint32_t i = 0;;) {
    if (i + 4 > points.count()) {
      for (uint32_t k = i; k < points.count(); ++k) code(curveLine);
      return;
    }
    if (!pointsOnOneCircle(points[i], points[i + 1], points[i + 2], points[i + 3], tolerance)) {
      const bool afterLine = !codes.isEmpty() && codes[codes.count() - 1] == curveLine;
      if (afterLine && unit(points[i] - points[i - 1]).dot(unit(points[i + 1] - points[i])) > merge) {
        (void)points.remove(i);
      } else {
        code(curveLine);
        ++i;
      }
      continue;
    }
    (void)points.remove(i + 2);
    bool closed = false;
    while (i + 3 < points.count()) {
      if (points[i + 3].isEqual(points[i], 1e-8)) {
        (void)points.remove(points.count() - 1);
        closed = true;
        break;
      }
      if (!pointsOnOneCircle(points[i], points[i + 1], points[i + 2], points[i + 3], tolerance)) break;
      (void)points.remove(i + 2);
    }
    code(closed ? curveCircle : curveArc);
    code(closed ? curveCircle : curveArc);
    if (closed) return;
    i += 2;
  }
}

// convertToShapes over classifyByRemovingPoints: one shape per code, each appended to the target.
int32_t convertByRemovingPoints(const mBaseIntCrv2dC& curve, double tolerance, const metaObjectC& target) {
  shapePointsT p = curve.getCrvPoints().getPoints();
  pageMemC<int32_t> codes;
  classifyByRemovingPoints(p, codes, tolerance);
  int32_t made = 0;
  for (uint32_t k = 0; k + 1 < codes.count(); ++made) {
    metaTreePtrT shape = nullptr;
    if (codes[k] == curveLine) {
      mBaseLine2dC line = mBaseLine2dC::create(0);
      line.addPoint(p[k]);
      line.addPoint(p[k + 1]);
      shape = line.getThis();
      k += 1;
    } else if (codes[k] == curveArc) {
      mBaseArc2dC arc = mBaseArc2dC::create(0);
      for (uint32_t j = 0; j < 3; ++j) arc.addPoint(p[k + j]);
      shape = arc.getThis();
      k += 2;
    } else {
      mBaseCircle2dC circle = mBaseCircle2dC::create(0);
      vectorC2d<double> centre(0, 0);
      (void)circleThrough3Points(p[k], p[k + 1], p[k + 2], centre);
      circle.getCenterObj().set(centre);
      circle.setRadius((p[k] - centre).length());
      shape = circle.getThis();
      k += 2;
    }
    (void)target.appendAttr(shape, 0);
  }
  return made;
}

template <class Classify>
void classifyWith(benchmark::State& state, Classify classifyRun) {
  const shapePointsT points = run(state.range(0), static_cast<int>(state.range(1)));
  {
    shapePointsT fast = points;
    shapePointsT naive = points;
    pageMemC<int32_t> fastCodes;
    pageMemC<int32_t> naiveCodes;
    classifyCurvePoints(fast, fastCodes, 0.01);
    classifyByRemovingPoints(naive, naiveCodes, 0.01);
    bool same = fast.count() == naive.count() && fastCodes.count() == naiveCodes.count();
    for (uint32_t k = 0; same && k < fastCodes.count(); ++k) same = fastCodes[k] == naiveCodes[k];
    if (!same) state.SkipWithError("the naive classification gives other codes");
  }
  for (auto _ : state) {
    state.PauseTiming();
    shapePointsT work = points;
    pageMemC<int32_t> codes;
    state.ResumeTiming();
    classifyRun(work, codes, 0.01);
    benchmark::DoNotOptimize(codes.count());
  }
  perPoint(state);
}

void classify(benchmark::State& state) { classifyWith(state, classifyCurvePoints); }
void classifyByRemoving(benchmark::State& state) { classifyWith(state, classifyByRemovingPoints); }

template <class Convert>
void convertWith(benchmark::State& state, Convert convert) {
  if (!metaops::api()) std::abort();
  const shapePointsT points = run(state.range(0), static_cast<int>(state.range(1)));
  const mBaseIntCrv2dC curve = mBaseIntCrv2dC::create(1);
  for (uint32_t k = 0; k < points.count(); ++k) curve.getCrvPoints().addPoint(points[k]);
  {
    const metaObjectC fast = metaObjectC::create("T", true);
    const metaObjectC naive = metaObjectC::create("T", true);
    (void)curve.convertToShapes(0.01, fast);
    (void)convertByRemovingPoints(curve, 0.01, naive);
    if (!fast.isEqualTree(naive)) state.SkipWithError("the naive conversion gives other shapes");
  }
  for (auto _ : state) {
    const metaObjectC target = metaObjectC::create("T", true);
    benchmark::DoNotOptimize(convert(curve, target));
  }
  perPoint(state);
}

void convertToShapes(benchmark::State& state) {
  convertWith(state, [](const mBaseIntCrv2dC& curve, const metaObjectC& target) {
    return curve.convertToShapes(0.01, target);
  });
}

void convertByRemoving(benchmark::State& state) {
  convertWith(state, [](const mBaseIntCrv2dC& curve, const metaObjectC& target) {
    return convertByRemovingPoints(curve, 0.01, target);
  });
}

void ratios() {
  for (const char* kind : {"/0", "/1"}) {
    for (const char* name : {"classify", "convertToShapes", "classifyByRemoving", "convertByRemoving"}) {
      const std::string f = name;
      benchratio::compare(f + "/10000" + kind, f + "/1000" + kind, "growth");
      benchratio::compare(f + "/100000" + kind, f + "/10000" + kind, "growth");
    }
    for (const char* size : {"/1000", "/10000"}) {
      benchratio::compare(std::string("classify") + size + kind,
                          std::string("classifyByRemoving") + size + kind, "vsRemovingPoints");
      benchratio::compare(std::string("convertToShapes") + size + kind,
                          std::string("convertByRemoving") + size + kind, "vsRemovingPoints");
    }
  }
}

}  // namespace

// The baselines first: the ratios of a benchmark are taken from runs before it.
BENCHMARK(classifyByRemoving)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Complexity(benchmark::oNSquared)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(convertByRemoving)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Complexity(benchmark::oNSquared)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(classify)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(convertToShapes)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

QUIL_BENCHMARK_MAIN(ratios)
