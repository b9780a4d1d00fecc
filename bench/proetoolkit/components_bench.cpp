// RemovePatternDuplicates over the components of a stand-in assembly of n components in patterns
// of 100 (a leader and 99 members each), beside repeated middle removals of the same duplicates
// from the same two pageMemC lists in the same iteration (bench::timeBesidePeer): each removal
// moves the entries behind it, so the peer costs O(n^2) in all, and the operation, which compacts
// both lists in one pass, should grow linearly.
//
// Counters: "x_removals", the operation's time over the removals'; "removals_ms", the removals'
// time; "growth", the operation's time over its time at ten times fewer components (at most 12 for
// a linear path). Run with TAVORIN naming the installation.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../besidePeer.h"
#include "benchRatio.h"
#include "benchSession.h"
#include "cad/proe/proeControl.h"
#include "proe/tkComponents.h"
#include "proe/tkFeatures.h"

namespace {

constexpr int64_t patternSize = 100;

using proetoolkitbench::check;

// An assembly of n components of one part: the components of each hundred in order, the first of
// them the leader of a feature pattern of the other 99.
class assemblyC {
 public:
  explicit assemblyC(int64_t components) : folder_("components_bench_" + std::to_string(components)) {
    std::ofstream(folder_.path() + "part.prt.1") << "PROEMODEL( UNITS(\"mmKs\") )\n";
    std::ofstream file(folder_.path() + "many.asm.1");
    // Components take the ids 1 to n, the patterns the ids after them.
    file << "PROEMODEL( UNITS(\"mmKs\") ITEMS(" << components + components / patternSize + 1 << ")\n";
    for (int64_t k = 1; k <= components; ++k)
      file << " FEATURE( ID(" << k << ") NAME(\"C" << k << "\") STATUS(0) FLAGS(0)"
           << " TREE( ROW(0 386 -1) ROW(1 387 1 1000) ROW(1 612 3 MODEL(\"part\" 2)) )"
           << " COMPONENT( PLACEMENT(1 0 0 0 1 0 0 0 1 " << k << " 0 0) ) )\n";
    for (int64_t first = 1, id = components + 1; first + patternSize - 1 <= components;
         first += patternSize, ++id) {
      file << " PATTERN( ID(" << id << ") CLASS(0) LEADER(" << first << ") ORIGINALS(" << first
           << ") MEMBERS(";
      for (int64_t k = first + 1; k < first + patternSize; ++k) file << (k > first + 1 ? " " : "") << k;
      file << ") TREE( ROW(0 604 -1) ROW(1 3134 1 " << patternSize << ") ) )\n";
    }
    file << ")\n";
    file.close();
    folder_.start();
    ProMdl assembly = nullptr;
    check(ProMdlRetrieve(u"many", PRO_MDL_ASSEMBLY, &assembly) == PRO_TK_NO_ERROR);
    for (int k = 1; k <= components; ++k) {
      const ProFeature component{PRO_FEATURE, k, assembly};
      ProAsmcomppath path{};
      check(ProAsmcomppathInit(assembly, &k, 1, &path) == PRO_TK_NO_ERROR);
      tkAppend(components_, component);
      tkAppend(paths_, path);
      // Of each pattern the leader and the last member stay.
      const int64_t place = (k - 1) % patternSize;
      duplicate_.push_back(place != 0 && place != patternSize - 1 ? 1 : 0);
    }
  }
  assemblyC(const assemblyC&) = delete;
  assemblyC& operator=(const assemblyC&) = delete;

  const blockListT<ProFeature>& components() const { return components_; }
  const blockListT<ProAsmcomppath>& paths() const { return paths_; }
  const std::vector<char>& duplicates() const { return duplicate_; }

 private:
  proetoolkitbench::sessionFolderC folder_;
  blockListT<ProFeature> components_;
  blockListT<ProAsmcomppath> paths_;
  std::vector<char> duplicate_;
};

// The naive form of the same thinning: every duplicate removed by itself from both lists.
void removeOneByOne(blockListT<ProFeature>& components, blockListT<ProAsmcomppath>& paths,
                    const std::vector<char>& duplicates) {
  for (uint32_t i = components.count(); i-- > 0;)
    if (duplicates[i]) {
      components.remove(i);
      paths.remove(i);
    }
}

void BM_RemovePatternDuplicates(benchmark::State& state) {
  const assemblyC assembly(state.range(0));
  const uint32_t kept = static_cast<uint32_t>(2 * (state.range(0) / patternSize));
  bench::timeBesidePeer(
      state, "removals",
      [&] {
        blockListT<ProFeature> components = assembly.components();
        blockListT<ProAsmcomppath> paths = assembly.paths();
        RemovePatternDuplicates(components, paths);
        check(components.count() == kept && paths.count() == kept);
      },
      [&] {
        blockListT<ProFeature> components = assembly.components();
        blockListT<ProAsmcomppath> paths = assembly.paths();
        removeOneByOne(components, paths, assembly.duplicates());
        check(components.count() == kept && paths.count() == kept);
      });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

void componentRatios() { benchratio::growth("BM_RemovePatternDuplicates", {1000, 10000}); }

BENCHMARK(BM_RemovePatternDuplicates)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->MinTime(0.2)
    ->Unit(benchmark::kMillisecond);
