// A figure of N lines: scale and getExtents through an m2dDocumentC view (dispatched to the figure
// prototype by the node's element name) beside the same operations called on an m2dFigureC view.
// The dispatched call may take at most 1.3 times the direct one, and ten times N at most twelve
// times the time.
//
// mergeCenterLines and chainShapes over N collinear lines (all on one line, none touching: every
// pair is compared in full) and N scattered ones: both are quadratic, so twice N may take at most
// 4.5 times the time. Each iteration works on a fresh copy, made outside the timing. Beside each,
// at the same sizes, the pairwise baseline: the lines' end points read once through the shape
// views, then every pair of lines compared once by the test of the operation (both ends on the
// other's line; an end of one meeting an end of the other).
//
// Counters: "growth", the time over the time at the size before (ten times fewer lines for the
// linear operations, half as many for the quadratic ones); "vsDirect", the dispatched call's time
// over the direct one's; "vsPairwise", the operation's time over the pairwise baseline's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "QuilMetaApi/m2d/m2dChainShapes.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "benchRatio.h"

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

struct endsS {
  vectorC2d<double> a;
  vectorC2d<double> b;
};

// The end points of the shapes among the children of node, read through the shape views.
std::vector<endsS> endsOf(metaTreePtrT node) {
  std::vector<endsS> ends;
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child)) {
    endsS e;
    if (mBaseShape2dC(child, false).getEndPoints(e.a, e.b)) ends.push_back(e);
  }
  return ends;
}

// Every pair compared once by test; the number of pairs it accepts.
template <class Test>
int64_t comparePairs(const std::vector<endsS>& ends, Test test) {
  int64_t accepted = 0;
  for (size_t h = 0; h < ends.size(); ++h) {
    for (size_t j = h + 1; j < ends.size(); ++j) accepted += test(ends[h], ends[j]);
  }
  return accepted;
}

// Both ends of other on the line of one.
bool onLineOf(const endsS& one, const endsS& other) {
  const vectorC2d<double> d = (one.b - one.a) / (one.b - one.a).length();
  const vectorC2d<double> m = d.perpendicular();
  return std::fabs((other.a - one.a).dot(m)) < 1e-8 && std::fabs((other.b - one.a).dot(m)) < 1e-8;
}

// An end of one meets an end of other.
bool meeting(const endsS& one, const endsS& other) {
  return one.a.isEqual(other.a, 1e-8) || one.b.isEqual(other.a, 1e-8) || one.a.isEqual(other.b, 1e-8) ||
         one.b.isEqual(other.b, 1e-8);
}

// The pairwise baseline over the shapes under the element depth first children below the root.
template <class Test>
void pairwise(benchmark::State& state, const metaObjectC& tree, int depth, Test test) {
  onFreshCopies(state, tree, [depth, test](const metaObjectC& copy) {
    metaTreePtrT shapes = copy.getThis();
    for (int k = 0; k < depth; ++k) shapes = metaops::firstChild(shapes);
    benchmark::DoNotOptimize(comparePairs(endsOf(shapes), test));
  });
}

// The figure's items lie three levels below the drawing (DRAWINGITEMS, FIGURE, FIGURITEMS).
void mergePairwise(benchmark::State& state, bool collinear) {
  const metaObjectC drawing = parsed("DRAWING( DRAWINGITEMS( FIGURE( FIGURITEMS( SHAPEATTR( SHAPETYP(2) )" +
                                     linesText(state.range(0), collinear) + " ) ) ) )");
  pairwise(state, drawing, 3, onLineOf);
}

void chainPairwise(benchmark::State& state, bool collinear) {
  const metaObjectC loop = parsed("LOOP(" + linesText(state.range(0), collinear) + " )");
  pairwise(state, loop, 0, meeting);
}

void mergeCollinearPairwise(benchmark::State& state) { mergePairwise(state, true); }
void mergeScatteredPairwise(benchmark::State& state) { mergePairwise(state, false); }
void chainCollinearPairwise(benchmark::State& state) { chainPairwise(state, true); }
void chainScatteredPairwise(benchmark::State& state) { chainPairwise(state, false); }

void quadraticSizes(benchmark::internal::Benchmark* b) {
  b->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oNSquared);
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Complexity(benchmark::oN); }

void ratios() {
  for (const char* op : {"Scale", "Extents"}) {
    const std::string dispatched = std::string("dispatched") + op;
    const std::string direct = std::string("direct") + op;
    benchratio::growth(dispatched, {10000, 100000});
    benchratio::growth(direct, {10000, 100000});
    benchratio::compareAt(dispatched, direct, {10000, 100000}, "vsDirect");
  }
  for (const char* op : {"mergeCollinear", "mergeScattered", "chainCollinear", "chainScattered"}) {
    const std::string name = op;
    benchratio::growth(name, {2500, 5000, 10000});
    benchratio::growth(name + "Pairwise", {2500, 5000, 10000});
    benchratio::compareAt(name, name + "Pairwise", {2500, 5000, 10000}, "vsPairwise");
  }
}

}  // namespace

// The peers first: the ratios of a benchmark are taken from runs before it.
BENCHMARK(directScale)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(dispatchedScale)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(directExtents)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(dispatchedExtents)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(mergeCollinearPairwise)->Apply(quadraticSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(mergeCollinear)->Apply(quadraticSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(mergeScatteredPairwise)->Apply(quadraticSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(mergeScattered)->Apply(quadraticSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(chainCollinearPairwise)->Apply(quadraticSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(chainCollinear)->Apply(quadraticSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(chainScatteredPairwise)->Apply(quadraticSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(chainScattered)->Apply(quadraticSizes)->Unit(benchmark::kMillisecond);

QUIL_BENCHMARK_MAIN(ratios)
