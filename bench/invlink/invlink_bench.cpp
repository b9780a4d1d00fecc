// The Inventor native check-in with the name indexes that answer the first match of the
// description search (descAlreadyExists) and of the member search (findMemberByCadIdent), beside
// the same check-in walking VARIABLES and MEMBERS for every name:
// - the property walk (checkInReverseVars) over n properties (500 and 5,000) of one document, each
//   of its own name, into empty sets;
// - an assembly of n part occurrences (100 and 1,000) of 50 parts in three levels (the top, 10
//   sub-assemblies of two leaf assemblies each, every leaf holding n / 40 occurrences of five
//   parts, then n / 2 occurrences in the top itself, each found below).
// The stand-in's journal is off (its control file); previews go to a folder in memory, emptied
// after each check-in. Goal: ten times the input at most fifteen times the time ("growth");
// "x_linear" is the indexed form's time over the linear form's, whose own growth the "Linear"
// benchmarks report.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "../besidePeer.h"
#include "../checkinFolder.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "benchRatio.h"
#include "inventor/invcomtools.h"
#include "inventor/natCheckin.h"
#include "invlinkBench.h"
#include "win32/objbase.h"
#include "win32/winreg.h"

namespace {

namespace fs = std::filesystem;
namespace ids = invcomtools;
using ids::dispPtrT;

using bench::check;

// The benchmark's own folder (documents and previews).
const fs::path& folder() { return bench::checkinFolder("invlink-bench"); }
void emptyPreviews() { bench::emptyPreviews(folder()); }

IDispatch* application() { return invbench::application(folder()); }
using invbench::close;
using invbench::method;
using invbench::saveAs;
dispPtrT documents() { return ids::getObject(application(), ids::application::documents); }
dispPtrT newDocument(int32_t type) { return invbench::newDocument(application(), type); }

// A saved assembly of occurrences of the files, each at the identity.
void savedAssembly(const fs::path& file, const std::vector<fs::path>& members) {
  const dispPtrT assembly = newDocument(ids::document::assemblyType);
  const dispPtrT occurrences = ids::getObject(
      ids::getObject(assembly.get(), ids::document::componentDefinition).get(), ids::definition::occurrences);
  const dispPtrT geometry = ids::getObject(application(), ids::application::transientGeometry);
  for (const fs::path& member : members) {
    const dispPtrT identity = method(geometry.get(), ids::transientGeometry::createMatrix);
    (void)method(occurrences.get(), 90701, {_variant_t(member.c_str()), _variant_t(identity.get())});
  }
  saveAs(assembly.get(), file);
  close(assembly.get());
}

// The top assembly of n occurrences, opened (and so active) once per size.
dispPtrT assemblyInput(int64_t occurrences) {
  static std::map<int64_t, dispPtrT> held;
  dispPtrT& top = held[occurrences];
  if (!top) {
    const fs::path dir = folder() / ("assembly" + std::to_string(occurrences));
    fs::create_directories(dir);
    std::vector<fs::path> parts;
    for (int p = 0; p < 50; ++p) {
      const dispPtrT part = newDocument(ids::document::partType);
      parts.push_back(dir / ("p" + std::to_string(p) + ".ipt"));
      saveAs(part.get(), parts.back());
      close(part.get());
    }
    std::vector<fs::path> subs;
    for (int s = 0; s < 10; ++s) {
      std::vector<fs::path> leaves;
      for (int l = 0; l < 2; ++l) {
        const int leaf = 2 * s + l;
        std::vector<fs::path> members;
        for (int64_t k = 0; k < occurrences / 40; ++k) members.push_back(parts[(5 * leaf + k % 5) % 50]);
        leaves.push_back(dir / ("leaf" + std::to_string(leaf) + ".iam"));
        savedAssembly(leaves.back(), members);
      }
      subs.push_back(dir / ("sub" + std::to_string(s) + ".iam"));
      savedAssembly(subs.back(), leaves);
    }
    for (int64_t k = 0; k < occurrences / 2; ++k) subs.push_back(parts[k % 50]);
    savedAssembly(dir / "top.iam", subs);
    top = method(documents().get(), ids::documents::open,
                 {_variant_t((dir / "top.iam").c_str()), ids::vbool(true)});
    check(static_cast<bool>(top));
  }
  (void)ids::callById(top.get(), ids::document::activate, DISPATCH_METHOD);
  return top;
}

// The property sets of a document of n properties, made once per size.
dispPtrT propertyInput(int64_t properties) {
  static std::map<int64_t, dispPtrT> held;
  dispPtrT& sets = held[properties];
  if (!sets) {
    const dispPtrT document = newDocument(ids::document::partType);
    sets = ids::getObject(document.get(), ids::document::propertySets);
    const dispPtrT user = ids::collection::itemOf(sets.get(), 3);
    for (int64_t k = 0; k < properties; ++k)
      (void)ids::callById(user.get(), ids::propertySet::add, DISPATCH_METHOD,
                          {_variant_t("value"), _variant_t(("P" + std::to_string(k)).c_str())});
  }
  return sets;
}

void checkInAssembly(bool linear) {
  checkinNativeC checkin(application(), checkinNativeC::previewNone);
  checkin.setLinearSearches(linear);
  const pShellHeaderC record = checkin.start(mzComStringC());
  check(record.isValidObj());
  emptyPreviews();
}

void reverseVars(IDispatch* sets, bool linear) {
  checkinNativeC checkin(application(), checkinNativeC::previewNone);
  checkin.setLinearSearches(linear);
  const pShellDocBaseC record = pShellDocBaseC::createNode();
  const metaObjectC owner(record.getThis(), true);
  check(checkin.checkInReverseVars(sets, record.getVariables(), record.getCurVarSet()) == 1);
}

void BM_AssemblyCheckin(benchmark::State& state) {
  (void)assemblyInput(state.range(0));
  bench::timeBesidePeer(
      state, "linear", [&] { checkInAssembly(false); }, [&] { checkInAssembly(true); });
}
void BM_AssemblyCheckinLinear(benchmark::State& state) {
  (void)assemblyInput(state.range(0));
  for (auto _ : state) checkInAssembly(true);
}
void BM_ReverseVars(benchmark::State& state) {
  const dispPtrT sets = propertyInput(state.range(0));
  bench::timeBesidePeer(
      state, "linear", [&] { reverseVars(sets.get(), false); }, [&] { reverseVars(sets.get(), true); });
}
void BM_ReverseVarsLinear(benchmark::State& state) {
  const dispPtrT sets = propertyInput(state.range(0));
  for (auto _ : state) reverseVars(sets.get(), true);
}

BENCHMARK(BM_AssemblyCheckin)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssemblyCheckinLinear)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReverseVars)->Arg(500)->Arg(5000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReverseVarsLinear)->Arg(500)->Arg(5000)->Iterations(3)->Unit(benchmark::kMillisecond);

void setup() {
  benchratio::growth("BM_AssemblyCheckin", {100, 1000});
  benchratio::growth("BM_AssemblyCheckinLinear", {100, 1000});
  benchratio::growth("BM_ReverseVars", {500, 5000});
  benchratio::growth("BM_ReverseVarsLinear", {500, 5000});
  (void)folder();
}

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
