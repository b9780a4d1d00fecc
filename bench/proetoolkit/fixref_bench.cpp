// The reference repair's candidate search for one side of one constraint over a stand-in assembly
// of n components of a part with 50 geometry items (40 planes, 5 axes, 5 coordinate systems) and a
// last, defective component whose plane is the template, beside a naive comparison of the template
// with every item of every component (all item types, no type filter) in the same iteration
// (bench::timeBesidePeer).
//
// Counters: "x_naive", the search's time over the naive comparison's; "naive_ms", its time;
// "growth", the search's time over its time at ten times fewer components (at most 12 for a linear
// path). Run with TAVORIN naming the installation.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "../besidePeer.h"
#include "benchRatio.h"
#include "benchSession.h"
#include "proe/fixref.h"
#include "proe/tkFeatures.h"

namespace {

using proetoolkitbench::check;

// The assembly and the constraint of its last component, whose component reference is the plane
// the search starts from.
class searchAssemblyC {
 public:
  explicit searchAssemblyC(int64_t count) : folder_("fixref_bench_" + std::to_string(count)) {
    std::ofstream part(folder_.path() + "items.prt.1");
    part << "PROEMODEL( UNITS(\"mmKs\") ITEMS(52) FEATURE( ID(1) NAME(\"ITEMS\") STATUS(0) FLAGS(0)\n";
    for (int k = 0; k < 40; ++k)
      part << " GEOMITEM(5 " << k + 2 << " PLANE(1 0 0 0 1 0 0 0 1 0 0 " << k
           << ") RANGE(-5 -5 5 5) ORIENT(1))\n";
    for (int k = 0; k < 5; ++k)
      part << " GEOMITEM(21 " << k + 42 << " AXIS(" << k << " 0 0 " << k << " 0 1))\n";
    for (int k = 0; k < 5; ++k)
      part << " GEOMITEM(25 " << k + 47 << " FRAME(1 0 0 0 1 0 0 0 1 " << k << " 1 0))\n";
    part << " TREE( ROW(0 386 -1) ROW(1 387 1 923) ) ) )\n";
    part.close();
    std::ofstream file(folder_.path() + "many.asm.1");
    file << "PROEMODEL( UNITS(\"mmKs\") ITEMS(" << count + 2 << ")\n";
    for (int64_t k = 1; k <= count + 1; ++k)
      file << " FEATURE( ID(" << k << ") NAME(\"C" << k << "\") STATUS(0) FLAGS(0)"
           << " TREE( ROW(0 386 -1) ROW(1 387 1 1000) ROW(1 612 3 MODEL(\"items\" 2)) )"
           << " COMPONENT( PLACEMENT(1 0 0 0 1 0 0 0 1 0 0 " << k % 7 << ") ) )\n";
    file << ")\n";
    file.close();
    folder_.start();
    ProMdl assembly = nullptr;
    check(ProMdlRetrieve(u"many", PRO_MDL_ASSEMBLY, &assembly) == PRO_TK_NO_ERROR);
    blockListT<ProAsmcomp> features;
    blockListT<ProAsmcomppath> paths;
    check(collectComponentFeaturesFromAssembly(assembly, 7, features, &paths, nullptr, -1) ==
          PRO_TK_NO_ERROR);
    for (uint32_t i = 0; i < features.count(); ++i)
      tkAppend(components_, componentRecordS{features[i], paths[i]});
    const componentRecordS& last = components_[components_.count() - 1];
    ProMdl items = nullptr;
    check(ProMdlInit(u"items", PRO_MDL_PART, &items) == PRO_TK_NO_ERROR);
    const ProModelitem plane{PRO_SURFACE, 5, items};
    check(ProSelectionAlloc(&last.path, &plane, &compRef_) == PRO_TK_NO_ERROR);
    check(ProAsmcompconstraintAlloc(&constraint_) == PRO_TK_NO_ERROR);
    check(ProAsmcomppathTrfGet(&last.path, PRO_B_TRUE, templateMatrix_) == PRO_TK_NO_ERROR);
    check(checkSelection(templateMatrix_, constraint_, compRef_, templates_) == 1 && templates_.count() == 1);
  }
  ~searchAssemblyC() {
    ProSelectionFree(&compRef_);
    ProAsmcompconstraintFree(constraint_);
  }
  searchAssemblyC(const searchAssemblyC&) = delete;
  searchAssemblyC& operator=(const searchAssemblyC&) = delete;

  uint32_t search() const {
    blockListT<solutionEntryS> entries;
    check(searchReferenceCandidates(components_[components_.count() - 1], constraint_, 0, 0, nullptr, 1,
                                    compRef_, 1, components_, entries) == 0);
    return entries.count();
  }
  // Every item of every type of every component before the last made a search item and compared
  // with the template.
  uint32_t naive() const {
    blockListT<int32_t> types;
    for (const int32_t type : {int32_t{176}, int32_t{PRO_SURFACE}, int32_t{PRO_AXIS}, int32_t{PRO_CSYS}})
      tkAppend(types, type);
    uint32_t found = 0;
    for (uint32_t i = 0; i + 1 < components_.count(); ++i) {
      ProMdl model = nullptr;
      check(ProAsmcompMdlGet(&components_[i].comp, &model) == PRO_TK_NO_ERROR);
      blockListT<ProGeomitem> items;
      CollectVisibleFeaturesGeomitems(model, types, items);
      ProMatrix matrix{};
      check(ProAsmcomppathTrfGet(&components_[i].path, PRO_B_TRUE, matrix) == PRO_TK_NO_ERROR);
      for (uint32_t k = 0; k < items.count(); ++k) {
        const searchItemPtrC candidate = createSearchItem(matrix, components_[i].path, items[k], 0);
        if (candidate && templates_[0]->matches(*candidate)) ++found;
      }
    }
    return found;
  }

 private:
  proetoolkitbench::sessionFolderC folder_;
  blockListT<componentRecordS> components_;
  blockListT<searchItemPtrC> templates_;
  ProSelection compRef_ = nullptr;
  ProAsmcompconstraint constraint_ = nullptr;
  ProMatrix templateMatrix_{};
};

void BM_ReferenceCandidates(benchmark::State& state) {
  const searchAssemblyC assembly(state.range(0));
  const uint32_t expected = assembly.naive();
  check(expected > 0);
  bench::timeBesidePeer(
      state, "naive", [&] { check(assembly.search() == expected); },
      [&] { check(assembly.naive() == expected); });
  state.SetItemsProcessed(state.iterations() * state.range(0) * 50);
}

}  // namespace

void fixrefRatios() { benchratio::growth("BM_ReferenceCandidates", {50, 500}); }

BENCHMARK(BM_ReferenceCandidates)
    ->Arg(50)
    ->Arg(500)
    ->UseManualTime()
    ->MinTime(0.2)
    ->Unit(benchmark::kMillisecond);
