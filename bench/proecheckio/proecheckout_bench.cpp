// The native check-out's SetupParameters over a stand-in part of n dimensions, each of a symbol of
// its own, and a document of n "Z" variables naming them in reverse order, every value differing
// from the model's, so that every variable sets its dimension.
//
// BM_SetupParameters/1000 runs beside, in the same iteration (bench::timeBesidePeer), the scan the
// check-out's index stands in for: for each variable, the dimensions read in visit order until
// the first of its symbol takes the value. BM_SetupParametersAlone runs at 1,000 and 10,000 (the
// scan at 10,000 reads fifty million symbols, so it runs only beside the smaller size).
//
// Counters: "x_scan", the check-out's time over the scan's; "scan_ms", the scan's time; "growth" on
// BM_SetupParametersAlone/10000, its time over its time at 1,000 (at most 12 for a linear path).
// Run with TAVORIN naming the installation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>

#include "../besidePeer.h"
#include "../proetoolkit/benchSession.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "benchRatio.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkitDimensions.h"
#include "proe/nativeCheckout.h"
#include "proe/tkFeatures.h"
#include "proe/tkParameters.h"

namespace {

using proetoolkitbench::check;

// The part and the documents of both values; the iterations write them in turn, so that each
// one changes every dimension.
class checkoutC {
 public:
  explicit checkoutC(int64_t dimensions) : folder_("proecheckout_bench_" + std::to_string(dimensions)) {
    std::ofstream file(folder_.path() + "many.prt.1");
    file << "PROEMODEL( UNITS(\"mmKs\") ITEMS(" << dimensions + 2
         << ")\n FEATURE( ID(1) NAME(\"P\") STATUS(0) FLAGS(0)\n";
    for (int64_t k = 0; k < dimensions; ++k)
      file << "  GEOMITEM(10 " << k + 2 << " \"D" << k << "\" VALUE(1.0))\n";
    file << "  TREE( ROW(0 386 -1) ROW(1 387 1 917) ) )\n)\n";
    file.close();
    folder_.start();
    check(ProMdlRetrieve(u"many", PRO_MDL_PART, &model_) == PRO_TK_NO_ERROR);
    for (int side = 0; side < 2; ++side) {
      const pShellDocCheckoutC doc = document(side);
      const pShellVariableSetC descriptions = doc.getVariables();
      const pShellCurVarSetC values = doc.getCurVarSet();
      for (int64_t k = dimensions - 1; k >= 0; --k) {
        const mzComStringC name = mzComStringC::fromLocal8Bit(("D" + std::to_string(k)).c_str());
        const pShellVarDescC description = descriptions.addVar();
        description.setVarName(name);
        description.setVarType(mzComStringC("Z"));
        const pShellVarValueC value = values.addVar();
        value.setVarName(name);
        value.setVarValue(mzComStringC(side == 0 ? "2,5" : "3,5"));
      }
    }
  }
  checkoutC(const checkoutC&) = delete;
  checkoutC& operator=(const checkoutC&) = delete;

  ProMdl model() const { return model_; }
  pShellDocCheckoutC document(int side) const {
    return pShellDocCheckoutC(headers_[side].getDocument().getThis(), false);
  }

 private:
  proetoolkitbench::sessionFolderC folder_;
  ProMdl model_ = nullptr;
  const pShellHeaderC headers_[2] = {pShellHeaderC::create(true), pShellHeaderC::create(true)};
};

// The scan: per variable the dimensions in visit order, each symbol read until one of the
// variable's name takes the value.
void scanSetupParameters(ProMdl model, const pShellDocCheckoutC& document) {
  blockListT<ProDimension> dimensions;
  check(GetAllModelDimensions(model, dimensions) == PRO_TK_NO_ERROR);
  ProModelitem item{};
  check(ProMdlToModelitem(model, &item) == PRO_TK_NO_ERROR);
  const pShellVariableSetC descriptions = document.getVariables();
  const pShellCurVarSetC values = document.getCurVarSet();
  int64_t set = 0;
  for (int32_t i = 0; i < values.countItems(); ++i) {
    const pShellVarValueC var = values.getItem(i);
    const mzComStringC name = var.getVarName();
    const bool isDimension = descriptions.findVar(name).getVarType() == mzComStringC("Z");
    bool changed = false;
    if (SetParameterValueSafe(&item, name, var.getVarValue(), nullptr, false, changed) == PRO_TK_NO_ERROR ||
        !isDimension)
      continue;
    const std::u16string wanted = name.toUtf16();
    for (uint32_t d = 0; d < dimensions.count(); ++d) {
      ProDimension dimension = dimensions[d];
      ProName symbol{};
      check(ProDimensionSymbolGet(&dimension, symbol) == PRO_TK_NO_ERROR);
      if (std::u16string(symbol) != wanted) continue;
      const double value = var.getVarValueAsDouble();
      double current = 0;
      (void)ProDimensionValueGet(&dimension, &current);
      if (std::fabs(current - value) > 1e-8 && ProDimensionValueSet(&dimension, value) == PRO_TK_NO_ERROR) {
        ++set;
        break;
      }
    }
  }
  check(set == values.countItems());
}

void checkout(const checkoutC& part, int side) {
  bool changed = false;
  check(ProENativeCheckout::SetupParameters(part.model(), part.document(side), changed) == 0 && changed);
}

void BM_SetupParameters(benchmark::State& state) {
  const checkoutC part(state.range(0));
  bench::timeBesidePeer(
      state, "scan", [&] { checkout(part, 0); },
      [&] { scanSetupParameters(part.model(), part.document(1)); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SetupParametersAlone(benchmark::State& state) {
  const checkoutC part(state.range(0));
  int side = 0;
  for (auto _ : state) {
    checkout(part, side);
    side = 1 - side;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_SetupParameters)->Arg(1000)->UseManualTime()->MinTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetupParametersAlone)->Arg(1000)->Arg(10000)->MinTime(1.0)->Unit(benchmark::kMillisecond);

void ratios() { benchratio::growth("BM_SetupParametersAlone", {1000, 10000}); }

QUIL_BENCHMARK_MAIN(ratios)
