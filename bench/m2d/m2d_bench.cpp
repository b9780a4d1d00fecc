// A figure of N lines: scale and getExtents through an m2dDocumentC view (dispatched to the figure
// prototype by the node's element name) beside the same operations called on an m2dFigureC view.
// The dispatched call may take at most 1.3 times the direct one, and ten times N at most twelve
// times the time.
#include <benchmark/benchmark.h>

#include <string>

#include "QuilMetaApi/m2d/m2dDocument.h"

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

void sizes(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Complexity(benchmark::oN); }

BENCHMARK(dispatchedScale)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(directScale)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(dispatchedExtents)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(directExtents)->Apply(sizes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
