// FilterReplacePositionsWRTReplacementStructure over n selections of a stand-in assembly, half of
// them inside the sub-assembly named as the replacement, beside repeated middle removals of the
// same positions from the same pageMemC list in the same iteration (bench::timeBesidePeer): each
// removal moves the entries behind it, so the peer costs O(n^2) in all, and the filter, which
// removes its positions in one pass, should grow linearly.
//
// Counters: "x_removals", the filter's time over the removals'; "removals_ms", the removals' time;
// "growth", the filter's time over its time at ten times fewer selections (at most 12 for a linear
// path). Run with TAVORIN naming the installation.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "../besidePeer.h"
#include "benchRatio.h"
#include "benchSession.h"
#include "proe/tkFeatures.h"
#include "proe/tkReplaceSelection.h"

namespace {

using proetoolkitbench::check;

// The assembly outer of a sub-assembly inner (holding one part) and the part itself, and n
// selections: the even ones of the part inside inner, the odd ones of the part in outer.
class selectionsC {
 public:
  explicit selectionsC(int64_t count) : folder_("replace_bench_" + std::to_string(count)) {
    const char* component =
        " TREE( ROW(0 386 -1) ROW(1 387 1 1000) ROW(1 612 3 MODEL(%s)) )"
        " COMPONENT( PLACEMENT(1 0 0 0 1 0 0 0 1 0 0 0) ) )\n";
    const auto feature = [&](int id, const std::string& model) {
      std::string text = " FEATURE( ID(" + std::to_string(id) + ") NAME(\"C" + std::to_string(id) +
                         "\") STATUS(0) FLAGS(0)" + component;
      text.replace(text.find("%s"), 2, model);
      return text;
    };
    std::ofstream(folder_.path() + "part.prt.1") << "PROEMODEL( UNITS(\"mmKs\") )\n";
    std::ofstream(folder_.path() + "inner.asm.1") << "PROEMODEL( UNITS(\"mmKs\") ITEMS(2)\n"
                                                  << feature(1, "\"part\" 2") << ")\n";
    std::ofstream(folder_.path() + "outer.asm.1")
        << "PROEMODEL( UNITS(\"mmKs\") ITEMS(3)\n"
        << feature(1, "\"inner\" 1") << feature(2, "\"part\" 2") << ")\n";
    folder_.start();
    check(ProMdlRetrieve(u"outer", PRO_MDL_ASSEMBLY, &outer_) == PRO_TK_NO_ERROR);
    check(ProMdlRetrieve(u"inner", PRO_MDL_ASSEMBLY, &inner_) == PRO_TK_NO_ERROR);
    ProMdl part = nullptr;
    check(ProMdlRetrieve(u"part", PRO_MDL_PART, &part) == PRO_TK_NO_ERROR);
    ProModelitem item{};
    check(ProMdlToModelitem(part, &item) == PRO_TK_NO_ERROR);
    const int insideIds[2] = {1, 1}, outsideIds[1] = {2};
    for (int64_t k = 0; k < count; ++k) {
      ProAsmcomppath path{};
      const bool inside = k % 2 == 0;
      check(ProAsmcomppathInit(outer_, inside ? insideIds : outsideIds, inside ? 2 : 1, &path) ==
            PRO_TK_NO_ERROR);
      ProSelection selection = nullptr;
      check(ProSelectionAlloc(&path, &item, &selection) == PRO_TK_NO_ERROR);
      tkAppend(selections_, selection);
      inside_.push_back(inside ? 1 : 0);
    }
  }
  ~selectionsC() {
    for (uint32_t i = 0; i < selections_.count(); ++i) ProSelectionFree(&selections_[i]);
  }
  selectionsC(const selectionsC&) = delete;
  selectionsC& operator=(const selectionsC&) = delete;

  const blockListT<ProSelection>& selections() const { return selections_; }
  const std::vector<char>& inside() const { return inside_; }
  ProMdl inner() const { return inner_; }

 private:
  proetoolkitbench::sessionFolderC folder_;
  ProMdl outer_ = nullptr;
  ProMdl inner_ = nullptr;
  blockListT<ProSelection> selections_;
  std::vector<char> inside_;
};

void BM_FilterReplacePositions(benchmark::State& state) {
  const selectionsC selections(state.range(0));
  const uint32_t kept = static_cast<uint32_t>(state.range(0) / 2);
  bench::timeBesidePeer(
      state, "removals",
      [&] {
        blockListT<ProSelection> list = selections.selections();
        int32_t removed = 0;
        check(FilterReplacePositionsWRTReplacementStructure(list, selections.inner(), &removed) == 0);
        check(list.count() == kept);
      },
      [&] {
        blockListT<ProSelection> list = selections.selections();
        for (uint32_t i = list.count(); i-- > 0;)
          if (selections.inside()[i]) list.remove(i);
        check(list.count() == kept);
      });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

void replaceRatios() { benchratio::growth("BM_FilterReplacePositions", {1000, 10000}); }

BENCHMARK(BM_FilterReplacePositions)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->MinTime(0.2)
    ->Unit(benchmark::kMillisecond);
