// checkInReverseVars over n properties with distinct names in four property sets, each walk into a
// fresh DOCUMENT, beside the same walk whose look-ups are descAlreadyExists on the description set
// (findVar, one pass over the descriptions per look-up). The walk looks every name up twice, so
// the linear look-up makes it grow with the square of n; with the index it grows with n: 10 times
// the properties at most 12 times the time ("growth").
//
// The property sets are automation objects of the bench's own (Count 1, Item 0, a property's Name
// 1 and Value 2), so the figures are those of the walk and not of a server.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "benchRatio.h"
#include "cad/automation/automationObject.h"
#include "natcheckio/natCheckinDoc.h"
#include "natcheckio/natCheckinVars.h"
#include "solidedge/seLink.h"

namespace {

using secomtools::dispPtrT;
using win32::automationObjectC;

constexpr int64_t kSets = 4;

// A counted collection of the objects: Count (1) and Item (0, a 4-byte index from 1).
automationObjectC* collectionOf(std::vector<dispPtrT> items) {
  automationObjectC* made = automationObjectC::create();
  made->setRecording(false);
  const auto held = std::make_shared<std::vector<dispPtrT>>(std::move(items));
  made->holdState(held);
  const long count = static_cast<long>(held->size());
  made->addGetter(u"Count", 1, [count] { return _variant_t(count); });
  made->addMember(u"Item", 0, DISPATCH_METHOD, [held](automationObjectC::callS& call) {
    const long index = call.arguments.empty() ? 0 : call.arguments[0]->lVal;
    if (index < 1 || index > static_cast<long>(held->size())) return DISP_E_BADINDEX;
    IDispatch* item = (*held)[static_cast<size_t>(index - 1)].get();
    item->AddRef();
    call.result->vt = VT_DISPATCH;
    call.result->pdispVal = item;
    return S_OK;
  });
  return made;
}

// n properties "p0" ... in kSets sets, each valued by its number.
dispPtrT propertySets(int64_t properties) {
  std::vector<std::vector<dispPtrT>> sets(kSets);
  for (int64_t k = 0; k < properties; ++k) {
    automationObjectC* property = automationObjectC::create();
    property->setRecording(false);
    property->addProperty(u"Name", 1, _variant_t(_bstr_t(("p" + std::to_string(k)).c_str())));
    property->addProperty(u"Value", 2, _variant_t(static_cast<long>(k)));
    sets[static_cast<size_t>(k % kSets)].emplace_back(property);
  }
  std::vector<dispPtrT> all;
  for (std::vector<dispPtrT>& set : sets) all.emplace_back(collectionOf(std::move(set)));
  return dispPtrT(collectionOf(std::move(all)));
}

// The walk of checkInReverseVars with descAlreadyExists on the set for every look-up.
void linearWalk(IDispatch* propSets, const pShellVarDescSetBaseC& varSet,
                const pShellVarValueSetBaseC& values) {
  const mzComStringC documentNumber("IDNR");
  forEachProperty(propSets, [&](const mzComStringC& name, const mzComStringC& value) {
    if (!descAlreadyExists(name, varSet) && name != documentNumber)
      appendVarDescription(varSet, {checkinVarSourceE::documentProperty, name, {}});
    if (descAlreadyExists(name, varSet)) appendVarValue(values, name, value, true);
  });
}

template <class Walk>
void run(benchmark::State& state, Walk walk) {
  const dispPtrT sets = propertySets(state.range(0));
  for (auto _ : state) {
    const pShellHeaderC header = pShellHeaderC::create(true);
    const pShellDocBaseC document(header.appendAttr(pShellDocBaseC::createNode().getThis()), false);
    const pShellVariableSetC descriptions = document.getVariables();
    walk(sets.get(), descriptions, document.getCurVarSet());
    if (descriptions.countItems() != state.range(0)) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LinearFindVarWalk(benchmark::State& state) { run(state, linearWalk); }
void BM_CheckInReverseVars(benchmark::State& state) {
  run(state,
      [](IDispatch* sets, const pShellVarDescSetBaseC& descriptions, const pShellVarValueSetBaseC& values) {
        (void)checkInReverseVars(sets, descriptions, values);
      });
}

BENCHMARK(BM_LinearFindVarWalk)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckInReverseVars)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void setup() {
  benchratio::compareAt("BM_CheckInReverseVars", "BM_LinearFindVarWalk", {100, 1000}, "vs_linear");
  benchratio::growth("BM_CheckInReverseVars", {100, 1000});
  benchratio::growth("BM_LinearFindVarWalk", {100, 1000});
}

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
