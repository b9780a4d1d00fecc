// The chamfers' edge filters over the edges of a stand-in body of n edges (half of them on its
// bottom face), beside a loop of single middle removals from a pageMemC over the same edges in
// the same iteration (bench::timeBesidePeer): each removal moves the entries behind it, so the
// loop costs O(n^2) in all and the filters, which compact the list in one pass, O(n).
//
// Counters: "x_removals", a filter's time over the loop's; "removals_ms", the loop's time;
// "growth", the filter's time over its time at ten times fewer edges (at most 12 for a linear
// path). The session works in a folder of its own under the system's temporary folder. Run with
// TAVORIN naming the installation (the stand-in reads its control file through the tree store).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "../besidePeer.h"
#include "benchRatio.h"
#include "benchSession.h"
#include "cad/proe/proeControl.h"
#include "proe/tkDraft.h"
#include "proe/tkFeatures.h"

// The ratios of the component benchmarks (components_bench.cpp).
void componentRatios();
// The ratios of the reference repair's benchmarks (fixref_bench.cpp).
void fixrefRatios();
// The ratios of the hole benchmarks (hole_bench.cpp).
void holeRatios();
// The ratios of the selection replacement's benchmarks (replace_bench.cpp).
void replaceRatios();

namespace {

using proetoolkitbench::check;

// A part of one feature: a bottom face (id 2), a top face (3), a side face (4) and n edges, the
// even ones between the bottom and the side, the odd ones between the top and the side.
class bodyC {
 public:
  explicit bodyC(int64_t edges) : folder_("proetoolkit_bench_" + std::to_string(edges)) {
    std::ofstream file(folder_.path() + "body.prt.1");
    file << "PROEMODEL( UNITS(\"mmKs\") ITEMS(" << edges + 5
         << ") FEATURE( ID(1) NAME(\"BODY\") STATUS(0) FLAGS(0)\n"
         << " GEOMITEM(5 2 PLANE(1 0 0 0 1 0 0 0 1 0 0 0) RANGE(0 0 1000 1000) ORIENT(-1))\n"
         << " GEOMITEM(5 3 PLANE(1 0 0 0 1 0 0 0 1 0 0 10) RANGE(0 0 1000 1000) ORIENT(1))\n"
         << " GEOMITEM(5 4 PLANE(1 0 0 0 0 1 0 -1 0 0 0 0) RANGE(0 0 1000 10) ORIENT(1))\n";
    for (int64_t k = 0; k < edges; ++k) {
      const int z = k % 2 ? 10 : 0;
      file << " GEOMITEM(6 " << k + 5 << " LINE(" << k << " 0 " << z << " " << k + 1 << " 0 " << z
           << ") FACES(" << (k % 2 ? 3 : 2) << " 4))\n";
    }
    file << " TREE( ROW(0 386 -1) ROW(1 387 1 917) ) ) )\n";
    file.close();
    folder_.start();
    check(ProMdlRetrieve(u"body", PRO_MDL_PART, &model_) == PRO_TK_NO_ERROR);
    ProFeature body{};
    check(ProUtilFindFeatureByName(model_, u"BODY", &body) == PRO_TK_NO_ERROR);
    check(GetFeatureEdges(&body, &edges_) == PRO_TK_NO_ERROR && edges_.count() == edges);
    check(ProSurfaceInit(model_, 2, &bottom_) == PRO_TK_NO_ERROR);
    check(ProSurfaceInit(model_, 3, &top_) == PRO_TK_NO_ERROR);
    ProSurface side = nullptr;
    check(ProSurfaceInit(model_, 4, &side) == PRO_TK_NO_ERROR);
    tkAppend(sides_, side);
  }
  bodyC(const bodyC&) = delete;
  bodyC& operator=(const bodyC&) = delete;

  const blockListT<ProEdge>& edges() const { return edges_; }
  ProSurface top() const { return top_; }
  ProSurface bottom() const { return bottom_; }
  const blockListT<ProSurface>& sides() const { return sides_; }

 private:
  proetoolkitbench::sessionFolderC folder_;
  ProMdl model_ = nullptr;
  blockListT<ProEdge> edges_;
  ProSurface top_ = nullptr, bottom_ = nullptr;
  blockListT<ProSurface> sides_;
};

// The naive form of the same filtering: every odd entry removed by itself from the middle.
void removeOneByOne(blockListT<ProEdge>& edges) {
  for (uint32_t i = edges.count(); i-- > 0;)
    if (i % 2) edges.remove(i);
}

template <class Filter>
void timeFilter(benchmark::State& state, Filter&& filter) {
  const bodyC body(state.range(0));
  bench::timeBesidePeer(
      state, "removals",
      [&] {
        blockListT<ProEdge> edges = body.edges();
        filter(body, edges);
        check(edges.count() == body.edges().count() / 2 + body.edges().count() % 2);
      },
      [&] {
        blockListT<ProEdge> edges = body.edges();
        removeOneByOne(edges);
        check(edges.count() == body.edges().count() / 2 + body.edges().count() % 2);
      });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PositiveChamferEdges(benchmark::State& state) {
  timeFilter(state, [](const bodyC& body, blockListT<ProEdge>& edges) {
    ExtractPositiveChamferEdges(body.top(), body.bottom(), body.sides(), edges);
  });
}

// The negative filter keeps the edges with a face outside the feature: here, with the top face
// left out of the feature's own, the bottom edges go and the top edges stay.
void BM_NegativeChamferEdges(benchmark::State& state) {
  timeFilter(state, [](const bodyC& body, blockListT<ProEdge>& edges) {
    ExtractNegativeChamferEdges(body.bottom(), body.bottom(), body.sides(), edges);
  });
}

void ratios() {
  benchratio::growth("BM_PositiveChamferEdges", {1000, 10000});
  benchratio::growth("BM_NegativeChamferEdges", {1000, 10000});
  componentRatios();
  fixrefRatios();
  holeRatios();
  replaceRatios();
}

}  // namespace

BENCHMARK(BM_PositiveChamferEdges)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->MinTime(0.2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NegativeChamferEdges)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->MinTime(0.2)
    ->Unit(benchmark::kMillisecond);

QUIL_BENCHMARK_MAIN(ratios)
