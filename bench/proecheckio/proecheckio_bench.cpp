// WriteModelShellDocFile over a stand-in assembly of n components over 50 distinct parts (the
// bore of the stand-in's tests under 50 names, component k the part k mod 50), beside, in the same
// iteration (bench::timeBesidePeer), a search of the written document's root for the CADIDENT of
// every member with pShellDocBaseC::findMemberByCadIdent, the lookup the check-in's index of
// described models stands in for. The previews go to a temporary folder of the benchmark's; the
// 3D preview's settings are missing, so its chord height comes from each part's outline.
//
// Counters: "x_searches", the check-in's time over the searches'; "searches_ms", the searches'
// time; "growth", the check-in's time over its time at ten times fewer components (at most 12 for
// a linear path).
//
// GetVersionedPath over 20 search-path folders that do not hold the file, beside the 999 existence
// tests per folder (name.999 down to name.1, then the name) that the folder's one listing answers,
// in the same iteration: "x_existence_tests", the listing's time over the tests' (at most 0.1).
// Run with TAVORIN naming the installation.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../besidePeer.h"
#include "../proetoolkit/benchSession.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "benchRatio.h"
#include "cad/proe/proeControl.h"
#include "proe/nativeCheckin.h"

namespace {

constexpr int64_t distinctParts = 50;

using proetoolkitbench::check;

class assemblyC {
 public:
  explicit assemblyC(int64_t components) : folder_("proecheckio_bench_" + std::to_string(components)) {
    const std::string bore =
        std::string(QUIL_SOURCE_DIR) + "/platform/cad/proe/tests/data/geometry/bore.prt.1";
    for (int64_t p = 0; p < distinctParts; ++p)
      std::filesystem::copy_file(bore, folder_.path() + "p" + std::to_string(p) + ".prt.1");
    std::ofstream file(folder_.path() + "many.asm.1");
    file << "PROEMODEL( UNITS(\"mmKs\") ITEMS(" << components + 1 << ")\n";
    for (int64_t k = 1; k <= components; ++k)
      file << " FEATURE( ID(" << k << ") NAME(\"C" << k << "\") STATUS(0) FLAGS(0)"
           << " TREE( ROW(0 386 -1) ROW(1 387 1 1000) ROW(1 612 3 MODEL(\"p" << k % distinctParts
           << "\" 2)) )"
           << " COMPONENT( PLACEMENT(1 0 0 0 1 0 0 0 1 " << k << " 0 0) ) )\n";
    file << ")\n";
    file.close();
    std::filesystem::create_directories(folder_.path() + "temp");
    check(setenv("TEMP", (folder_.path() + "temp").c_str(), 1) == 0);
    folder_.start();
    check(ProMdlRetrieve(u"many", PRO_MDL_ASSEMBLY, &assembly_) == PRO_TK_NO_ERROR);
  }
  ~assemblyC() { unsetenv("TEMP"); }
  assemblyC(const assemblyC&) = delete;
  assemblyC& operator=(const assemblyC&) = delete;

  ProMdl assembly() const { return assembly_; }
  std::string metafile() const { return folder_.path() + "temp/meta.psx"; }

 private:
  proetoolkitbench::sessionFolderC folder_;
  ProMdl assembly_ = nullptr;
};

void BM_WriteModelShellDocFile(benchmark::State& state) {
  const assemblyC assembly(state.range(0));
  const mzComStringC metafile = mzComStringC::fromLocal8Bit(assembly.metafile().c_str());
  // The document the searches walk, as the check-in writes it.
  check(ProENativeCheckin::WriteModelShellDocFile(assembly.assembly(), metafile) == 0);
  const metaObjectC read = metaObjectC::createFromFile(metafile, true, 0);
  const pShellDocBaseC root(pShellHeaderC(read.getThis(), false).getDocument().getThis(), false);
  const pShellMemberSetC members = root.getMembers();
  check(members.countItems() == state.range(0));
  std::vector<mzComStringC> idents;
  for (int32_t i = 0; i < members.countItems(); ++i) idents.push_back(members.getItem(i).getCadIdent());
  bench::timeBesidePeer(
      state, "searches",
      [&] { check(ProENativeCheckin::WriteModelShellDocFile(assembly.assembly(), metafile) == 0); },
      [&] {
        for (const mzComStringC& ident : idents) check(root.findMemberByCadIdent(ident).isValidObj());
      });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 20 search-path folders of 40 files each (other definitions and their versions), none holding
// the definition looked for.
class searchPathC {
 public:
  searchPathC() : folder_("proecheckio_bench_search") {
    for (int f = 0; f < folders; ++f) {
      const std::string folder = folder_.path() + "f" + std::to_string(f) + "/";
      std::filesystem::create_directories(folder);
      for (int k = 0; k < 20; ++k) {
        std::ofstream(folder + "other" + std::to_string(k) + ".gph") << "x";
        std::ofstream(folder + "other" + std::to_string(k) + ".gph." + std::to_string(k + 1)) << "x";
      }
      bases_.push_back(mzComStringC::fromLocal8Bit((folder + "missing.gph").c_str()));
    }
    // The peer's test sees files that exist.
    check(mzComPathC(mzComStringC::fromLocal8Bit((folder_.path() + "f0/other3.gph.4").c_str())).exists());
  }
  static constexpr int folders = 20;
  const std::vector<mzComStringC>& bases() const { return bases_; }

 private:
  proetoolkitbench::sessionFolderC folder_;
  std::vector<mzComStringC> bases_;
};

void BM_GetVersionedPath(benchmark::State& state) {
  const searchPathC search;
  bench::timeBesidePeer(
      state, "existence_tests",
      [&] {
        for (const mzComStringC& base : search.bases()) {
          mzComStringC found;
          check(ProENativeCheckin::GetVersionedPath(base, found) == PRO_TK_NOT_EXIST);
        }
      },
      [&] {
        // What the listing stands in for: name.999 down to name.1, then the bare name.
        for (const mzComStringC& base : search.bases()) {
          bool found = false;
          for (int n = 999; n >= 1 && !found; --n)
            found = mzComPathC(base + mzComStringC(".") + mzComStringC::number(n)).exists();
          check(!found && !mzComPathC(base).exists());
        }
      });
  state.SetItemsProcessed(state.iterations() * searchPathC::folders);
}

}  // namespace

BENCHMARK(BM_GetVersionedPath)->UseManualTime()->MinTime(0.2)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_WriteModelShellDocFile)
    ->Arg(200)
    ->Arg(2000)
    ->UseManualTime()
    ->MinTime(0.2)
    ->Unit(benchmark::kMillisecond);

void ratios() { benchratio::growth("BM_WriteModelShellDocFile", {200, 2000}); }

QUIL_BENCHMARK_MAIN(ratios)
