// GetComponentsIntersectedByRay on a stand-in assembly of n plates stacked along Z (each a
// component of its own, so the nine rays of a drilling down through the stack hit n distinct
// paths, every one nine times), beside the naive duplicate check over the same hits in the same
// iteration (bench::timeBesidePeer): each hit compared with every path collected before, O(n^2)
// in all, where the operation's index of the paths seen should keep it near linear.
//
// Counters: "x_linear", the operation's time over the linear check's; "linear_ms", the check's
// time; "growth", the operation's time over its time at ten times fewer paths (goal: at most 12).
// Run with TAVORIN naming the installation.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "../besidePeer.h"
#include "benchRatio.h"
#include "benchSession.h"
#include "proe/tkHole.h"

namespace {

using proetoolkitbench::check;

// The stack: n components of one plate 100 x 100 x 1, the k-th at z = 2k.
class stackC {
 public:
  explicit stackC(int64_t plates) : folder_("hole_bench_" + std::to_string(plates)) {
    std::ofstream(folder_.path() + "plate.prt.1") << "PROEMODEL( UNITS(\"mmKs\") ITEMS(10)\n"
                                                  << " FEATURE( ID(1) NAME(\"P\") STATUS(0) FLAGS(0)\n"
                                                  << "  GEOMITEM(5 2 \"TOP\" PLANE(1.0 0.0 0.0 0.0 1.0 0.0 "
                                                     "0.0 0.0 1.0 0.0 0.0 1.0) RANGE(0.0 0.0 100.0 "
                                                     "100.0) ORIENT(1))\n"
                                                  << "  GEOMITEM(5 3 \"BOTTOM\" PLANE(1.0 0.0 0.0 0.0 1.0 "
                                                     "0.0 0.0 0.0 1.0 0.0 0.0 0.0) RANGE(0.0 0.0 100.0 "
                                                     "100.0) ORIENT(-1))\n"
                                                  << "  TREE( ROW(0 386 -1) ROW(1 387 1 917) ) ) )\n";
    std::ofstream file(folder_.path() + "stack.asm.1");
    file << "PROEMODEL( UNITS(\"mmKs\") ITEMS(" << plates + 1 << ")\n";
    for (int64_t k = 1; k <= plates; ++k)
      file << " FEATURE( ID(" << k << ") NAME(\"C" << k << "\") STATUS(0) FLAGS(0)"
           << " TREE( ROW(0 386 -1) ROW(1 387 1 1000) ROW(1 612 3 MODEL(\"plate\" 2)) )"
           << " COMPONENT( PLACEMENT(1 0 0 0 1 0 0 0 1 0 0 " << 2 * k << ") ) )\n";
    file << ")\n";
    file.close();
    folder_.start();
    check(ProMdlRetrieve(u"stack", PRO_MDL_ASSEMBLY, &assembly_) == PRO_TK_NO_ERROR);
  }
  stackC(const stackC&) = delete;
  stackC& operator=(const stackC&) = delete;

  ProSolid assembly() const { return assembly_; }

 private:
  proetoolkitbench::sessionFolderC folder_;
  ProSolid assembly_ = nullptr;
};

// The drilling down through the stack's middle, rays up to 2 off its axis.
constexpr double origin[3] = {50, 50, 1e6};
constexpr double maxDiameter = 4;

// The same rays and hits as the operation, each path kept unless an equal one was collected
// before: a walk over the list for every hit.
void collectLinearly(ProSolid assembly, std::vector<ProAsmcomppath>& paths) {
  const double offsets[9][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 0}, {-2, 0}, {0, 2}, {0, -2}};
  for (const auto& offset : offsets) {
    ProRay ray{{origin[0] + offset[0], origin[1] + offset[1], origin[2]}, {0, 0, -1}};
    ProSelection* hits = nullptr;
    int count = 0;
    if (ProSolidRayIntersectionCompute(assembly, 1e-6, &ray, &hits, &count) != PRO_TK_NO_ERROR || !hits)
      continue;
    for (int k = 0; k < count; ++k) {
      double depth = 0;
      ProAsmcomppath path{};
      if (ProSelectionDepthGet(hits[k], &depth) != PRO_TK_NO_ERROR || depth < -1e-8 ||
          ProSelectionAsmcomppathGet(hits[k], &path) != PRO_TK_NO_ERROR)
        continue;
      bool seen = false;
      for (const ProAsmcomppath& known : paths) {
        seen = known.table_num == path.table_num;
        for (int l = 0; seen && l < path.table_num; ++l)
          seen = known.comp_id_table[l] == path.comp_id_table[l];
        if (seen) break;
      }
      if (!seen) paths.push_back(path);
    }
    ProSelectionarrayFree(hits);
  }
}

void BM_GetComponentsIntersectedByRay(benchmark::State& state) {
  const stackC stack(state.range(0));
  const auto expected = static_cast<uint32_t>(state.range(0));
  bench::timeBesidePeer(
      state, "linear",
      [&] {
        double direction[3] = {0, 0, -1}, side[3] = {1, 0, 0};
        pageMemC<ProAsmcomppath, 8> targets;
        GetComponentsIntersectedByRay(stack.assembly(), origin, direction, side, 1.0, maxDiameter, targets);
        check(targets.count() == expected);
      },
      [&] {
        std::vector<ProAsmcomppath> paths;
        collectLinearly(stack.assembly(), paths);
        check(paths.size() == expected);
      });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

void holeRatios() { benchratio::growth("BM_GetComponentsIntersectedByRay", {200, 2000}); }

BENCHMARK(BM_GetComponentsIntersectedByRay)
    ->Arg(200)
    ->Arg(2000)
    ->UseManualTime()
    ->MinTime(0.2)
    ->Unit(benchmark::kMillisecond);
