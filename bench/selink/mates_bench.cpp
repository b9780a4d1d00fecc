// The mates handler over an assembly of n members (100 and 1,000) of the Solid Edge stand-in
// (journal off): every member an occurrence of one part file whose coordinate system "a_SYS" is
// its connection point, each member mated to the next by a "TRANSZ" mate, so that n - 1 groups
// are mated. Its peer inserts the same n occurrences into a new assembly, the work that grows
// linearly with the members. Every iteration mates a new assembly, made and closed outside the
// timing. Goal: ten times the members at most twelve times the time.
//
// Counters: "growth": the time over the time at ten times fewer members; "vsInsert": the mates'
// time over the insertion's at the same size.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "QuilCadWin/lateBoundCalls.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "benchRatio.h"
#include "solidedge/build3dassembly.h"
#include "solidedge/build3dmates.h"
#include "solidedge/seCoordinateSystems.h"
#include "solidedge/seDocument.h"
#include "solidedge/seGen3dHandler.h"
#include "solidedge/seLink.h"
#include "solidedge/seOccurrences.h"
#include "standinApplication.h"

namespace {

namespace fs = std::filesystem;
using namespace selink;
using selinkbench::check;

const char* const kIdentity = "1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0";

// The stand-in with the part file, made once for every benchmark.
class sceneC {
 public:
  sceneC() {
    folder_ = fs::temp_directory_path() / ("selink_mates_bench." + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    part_ = (folder_ / "pin.par").string();
    const dispPtrT part = add("SolidEdge.PartDocument");
    const dispPtrT systems = document::coordinateSystems(part.get());
    matrixC4x4<double> placement = matrixC4x4<double>::identity();
    const dispPtrT system = coordinateSystems::addByMatrixReference(systems.get(), placement);
    check(system && dispatchCallC().putProperty(system.get(), _bstr_t(u"Name"), _variant_t("a_SYS")) == 0);
    document::saveAs(part.get(), _bstr_t(part_.c_str()));
    document::close(part.get());
  }
  ~sceneC() { fs::remove_all(folder_); }
  sceneC(const sceneC&) = delete;
  sceneC& operator=(const sceneC&) = delete;

  dispPtrT add(const char* kindText) {
    return dispatchOf(callById(app_.documents(), 90005, DISPATCH_METHOD, {_variant_t(kindText)}));
  }
  // A new assembly with n occurrences of the part, member k at height 10 k.
  dispPtrT assembly(int64_t n) {
    const dispPtrT made = add("SolidEdge.AssemblyDocument");
    insert(made.get(), n);
    return made;
  }
  void insert(IDispatch* assembly, int64_t n) const {
    const dispPtrT all = assemblyDocument::occurrences(assembly);
    for (int64_t k = 0; k < n; ++k) {
      matrixC4x4<double> placement = matrixC4x4<double>::identity();
      placement.at(3, 2) = 10.0 * static_cast<double>(k);
      (void)occurrences::addWithMatrix(all.get(), _bstr_t(part_.c_str()), placement);
    }
  }

 private:
  selinkbench::standinApplicationC app_;
  fs::path folder_;
  std::string part_;
};

sceneC& scene() {
  static sceneC made;
  return made;
}

// The neutral assembly of n members with "useAsmMates" on and a "TRANSZ" mate between each member
// and the next.
metaObjectC neutralAssembly(int64_t n) {
  std::string text =
      "ASSEMBLY( NAME(\"frame\") CREAOPTS( CREAOPTSETS( CREAOPTSET( KEY(\"useasmmates\") VAL(\"1\") ) ) )";
  for (int64_t k = 0; k < n; ++k)
    text += std::string(" MEMBER( MAT(") + kIdentity + " 0.0 0.0 " + std::to_string(10 * k) +
            ".0 1.0) PART( NAME(\"pin\") ITEMS CONNECT( CONNPOINT( NAME(\"a\") MAT(" + kIdentity +
            " 0.0 0.0 0.0 1.0) ) ) ) )";
  text += " MATES(";
  for (int64_t k = 1; k < n; ++k)
    text +=
        " TRANSZ( MEMBER(\"a@" + std::to_string(k) + "\" \"a@" + std::to_string(k + 1) + "\") VALUE(10.0) )";
  text += " ) )";
  return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
}

void finish(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void insertOccurrences(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const dispPtrT made = scene().add("SolidEdge.AssemblyDocument");
    state.ResumeTiming();
    scene().insert(made.get(), state.range(0));
    state.PauseTiming();
    document::close(made.get());
    state.ResumeTiming();
  }
  finish(state);
}

void mateMembers(benchmark::State& state) {
  const metaObjectC neutral = neutralAssembly(state.range(0));
  const m3dAsmC assembly(neutral.getThis(), false);
  for (auto _ : state) {
    state.PauseTiming();
    gen3dAsmC built(assembly, scene().assembly(state.range(0)));
    myMetaReaderC reader;
    meta3dComMatesC mates;
    state.ResumeTiming();
    // As the reader hands the handler its node: the node's first child.
    mates.execute(reader, metaops::firstChild(assembly.getMates().getThis()), &built);
    state.PauseTiming();
    document::close(built.document.get());
    state.ResumeTiming();
  }
  finish(state);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

void ratios() {
  benchratio::growth("insertOccurrences", {100, 1000});
  benchratio::growth("mateMembers", {100, 1000});
  benchratio::compareAt("mateMembers", "insertOccurrences", {100, 1000}, "vsInsert");
}

}  // namespace

// The peer first: the ratios of a benchmark are taken from runs before it.
BENCHMARK(insertOccurrences)->Apply(sizes);
BENCHMARK(mateMembers)->Apply(sizes);

QUIL_BENCHMARK_MAIN(ratios)
