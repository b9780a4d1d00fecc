// A figure of N lines: scale and getExtents through an m2dDocumentC view (dispatched to the figure
// prototype by the node's element name) beside the same operations called on an m2dFigureC view.
// The dispatched call may take at most 1.3 times the direct one, and ten times N at most twelve
// times the time.
//
// mergeCenterLines and chainShapes over N collinear lines (all on one line, none touching: every
// pair is compared in full) and N scattered ones: both are quadratic, so twice N may take at most
// 4.5 times the time. Each iteration works on a fresh copy, made outside the timing.
#include <benchmark/benchmark.h>

#include <string>

#include "QuilMetaApi/m2d/m2dChainShapes.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

metaObjectC figureOfLines(int64_t n) {
  std::string text = "FIGURE( FIGUREPREFS( UNITBASE(1.0) ) FIGURITEMS( SHAPEATTR( SHAPETYP(0) )";
  for (int64_t k = 0; k < n; ++k) {
    const std::string x = std::to_string(k % 1000);
    const std::string y = std::to_string(k / 1000);
    text += " LINE( POINT(" + x + ".0 " + y + ".0) POINT(" + x + ".5 " + y + ".5) )";
  }
  text += " ) INSERTPOINT( POINT(10.0 20.0) ROTATION(0.0) ) )";
  return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
}

void perLine(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

template <class View>
void scale(benchmark::State& state) {
  const metaObjectC figure = figureOfLines(state.range(0));
  const View view(figure.getThis(), false);
  int64_t i = 0;
  // Alternates between 2 and 0.5, so the coordinates stay where they are.
  for (auto _ : state) view.scale(i++ % 2 ? 0.5 : 2.0);
  perLine(state);
}

template <class View>
void getExtents(benchmark::State& state) {
  const metaObjectC figure = figureOfLines(state.range(0));
  const View view(figure.getThis(), false);
  for (auto _ : state) {
    vectorC2d<double> min;
    vectorC2d<double> max;
    benchmark::DoNotOptimize(view.getExtents(min, max));
    benchmark::DoNotOptimize(min);
  }
  perLine(state);
}

void dispatchedScale(benchmark::State& state) { scale<m2dDocumentC>(state); }
void directScale(benchmark::State& state) { scale<m2dFigureC>(state); }
void dispatchedExtents(benchmark::State& state) { getExtents<m2dDocumentC>(state); }
void directExtents(benchmark::State& state) { getExtents<m2dFigureC>(state); }

// N lines, collinear ((2k, 0) to (2k + 1, 0)) or scattered (pseudo-random, a fixed sequence).
std::string linesText(int64_t n, bool collinear) {
  std::string text;
  uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return std::to_string((seed >> 8) % 100000) + ".0";
  };
  for (int64_t k = 0; k < n; ++k) {
    if (collinear) {
      text += " LINE( POINT(" + std::to_string(2 * k) + ".0 0.0) POINT(" + std::to_string(2 * k + 1) +
              ".0 0.0) )";
    } else {
      text += " LINE( POINT(" + next() + " " + next() + ") POINT(" + next() + " " + next() + ") )";
    }
  }
  return text;
}

metaObjectC parsed(const std::string& text) {
  return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
}

// op on a fresh copy of tree in every iteration; the copy is made and released outside the timing.
template <class Op>
void onFreshCopies(benchmark::State& state, const metaObjectC& tree, Op&& op) {
  for (auto _ : state) {
    state.PauseTiming();
    metaObjectC copy(tree.dup(1, 0), true);
    state.ResumeTiming();
    op(copy);
    state.PauseTiming();
    copy = metaObjectC();
    state.ResumeTiming();
  }
  perLine(state);
}

void mergeCenterLines(benchmark::State& state, bool collinear) {
  const metaObjectC drawing = parsed("DRAWING( DRAWINGITEMS( FIGURE( FIGURITEMS( SHAPEATTR( SHAPETYP(2) )" +
                                     linesText(state.range(0), collinear) + " ) ) ) )");
  onFreshCopies(state, drawing,
                [](const metaObjectC& copy) { m2dDrawingC(copy.getThis(), false).mergeCenterLines(); });
}

void chainShapes(benchmark::State& state, bool collinear) {
  const metaObjectC loop = parsed("LOOP(" + linesText(state.range(0), collinear) + " )");
  onFreshCopies(state, loop, [](const metaObjectC& copy) { benchmark::DoNotOptimize(chainShapes(copy)); });
}

void mergeCollinear(benchmark::State& state) { mergeCenterLines(state, true); }
void mergeScattered(benchmark::State& state) { mergeCenterLines(state, false); }
void chainCollinear(benchmark::State& state) { chainShapes(state, true); }
void chainScattered(benchmark::State& state) { chainShapes(state, false); }

void quadraticSizes(benchmark::internal::Benchmark* b) {
  b->Arg(2500)->Arg(5000)->Complexity(benchmark::oNSquared);
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Complexity(benchmark::oN); }

BENCHMARK(dispatchedScale)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(directScale)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(dispatchedExtents)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(directExtents)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(mergeCollinear)->Apply(quadraticSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(mergeScattered)->Apply(quadraticSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(chainCollinear)->Apply(quadraticSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(chainScattered)->Apply(quadraticSizes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
