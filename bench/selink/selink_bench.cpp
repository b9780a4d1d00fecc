// docIsLoaded for a file that no document shows, so that it walks everything: D open part
// documents and one open assembly whose n occurrences stand in four levels (each level n/4
// occurrences, one of them the next level's sub-assembly), beside a walk of the same collections
// by dispatch id that reads the same values without looking names up. Both visit each occurrence
// once, so 10 times the occurrences should take about 10 times the time.
//
// Counters: "growth", the time over the time at ten times fewer occurrences (at most 12 for a
// linear walk); "byName", docIsLoaded's time over the walk by id at the same size.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchRatio.h"
#include "solidedge/seApplication.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocumentKinds.h"
#include "solidedge/seDocuments.h"
#include "solidedge/seOpenDocuments.h"
#include "standinApplication.h"

namespace {

namespace fs = std::filesystem;
using namespace selink;

constexpr int kOpenDocuments = 8;

using selinkbench::check;

// A running stand-in application with the open documents and the assembly of n occurrences.
class sceneC {
 public:
  explicit sceneC(int64_t occurrences) {
    folder_ = fs::temp_directory_path() / ("selink_bench." + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const std::string part = at("part.par");
    document::close(saved("SolidEdge.PartDocument", part).get());
    for (int k = 0; k < kOpenDocuments; ++k) (void)add("SolidEdge.PartDocument");
    // From the deepest level up; the top one stays open.
    const int64_t perLevel = occurrences / 4;
    std::string below;
    for (int level = 4; level >= 1; --level) {
      const dispPtrT assembly = add("SolidEdge.AssemblyDocument");
      for (int64_t k = below.empty() ? 0 : 1; k < perLevel; ++k) addOccurrence(assembly.get(), part);
      if (!below.empty()) addOccurrence(assembly.get(), below);
      if (level == 1) break;
      below = at("level" + std::to_string(level) + ".asm");
      document::saveAs(assembly.get(), _bstr_t(below.c_str()));
      document::close(assembly.get());
    }
    missing_ = mzComStringC(at("missing.par").c_str());
  }
  ~sceneC() { fs::remove_all(folder_); }
  IDispatch* application() const { return app_.application(); }
  const mzComStringC& missing() const { return missing_; }

 private:
  std::string at(const std::string& name) const { return (folder_ / name).string(); }
  dispPtrT add(const char* kindText) {
    return dispatchOf(callById(app_.documents(), 90005, DISPATCH_METHOD, {_variant_t(kindText)}));
  }
  dispPtrT saved(const char* kindText, const std::string& path) {
    dispPtrT made = add(kindText);
    document::saveAs(made.get(), _bstr_t(path.c_str()));
    return made;
  }
  static void addOccurrence(IDispatch* assembly, const std::string& file) {
    const dispPtrT occurrences = dispatchOf(callById(assembly, 16390, DISPATCH_PROPERTYGET));
    SAFEARRAY* held = SafeArrayCreateVector(VT_R8, 0, 16);
    double* data = nullptr;
    check(SafeArrayAccessData(held, reinterpret_cast<void**>(&data)) == S_OK);
    for (int k = 0; k < 16; ++k) data[k] = k % 5 == 0 ? 1.0 : 0.0;
    (void)SafeArrayUnaccessData(held);
    VARIANT placement;
    VariantInit(&placement);
    placement.vt = VT_BYREF | VT_ARRAY | VT_R8;
    placement.byref = &held;
    (void)callById(occurrences.get(), 6, DISPATCH_METHOD, {_variant_t(file.c_str()), _variant_t(placement)});
    (void)SafeArrayDestroy(held);
  }

  selinkbench::standinApplicationC app_;
  fs::path folder_;
  mzComStringC missing_;
};

// The occurrences' file names by dispatch id, sub-assemblies searched further.
bool walkOccurrences(IDispatch* assembly, const _bstr_t& name) {
  const dispPtrT occurrences = dispatchOf(callById(assembly, 16390, DISPATCH_PROPERTYGET));
  const int32_t count = collection::count(occurrences.get());
  for (int32_t k = 1; k <= count; ++k) {
    const dispPtrT occurrence = collection::item(occurrences.get(), k);
    if (static_cast<_bstr_t>(callById(occurrence.get(), 90503, DISPATCH_PROPERTYGET)) == name) return true;
    if (static_cast<LONG>(callById(occurrence.get(), 90501, DISPATCH_PROPERTYGET)) == -1879909116 &&
        walkOccurrences(dispatchOf(callById(occurrence.get(), 90502, DISPATCH_PROPERTYGET)).get(), name))
      return true;
  }
  return false;
}

bool walkById(IDispatch* app, const _bstr_t& name) {
  const dispPtrT docs = application::documents(app);
  const int32_t count = documents::count(docs.get());
  for (int32_t k = 1; k <= count; ++k) {
    const dispPtrT doc = documents::item(docs.get(), k);
    const LONG kind = static_cast<LONG>(callById(doc.get(), 90003, DISPATCH_PROPERTYGET));
    if (document::fullName(doc.get()) == name) return true;
    if (isAssemblyDocType(kind) && walkOccurrences(doc.get(), name)) return true;
  }
  return false;
}

void finish(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void walkByDispatchId(benchmark::State& state) {
  const sceneC scene(state.range(0));
  const _bstr_t name = scene.missing().toBSTR();
  for (auto _ : state) check(!walkById(scene.application(), name));
  finish(state);
}

void docIsLoadedMissing(benchmark::State& state) {
  const sceneC scene(state.range(0));
  for (auto _ : state) {
    dispPtrT found;
    check(!docIsLoaded(scene.application(), scene.missing(), found));
  }
  finish(state);
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(100)->Arg(1000)->Complexity(benchmark::oN); }

void ratios() {
  benchratio::growth("walkByDispatchId", {100, 1000});
  benchratio::growth("docIsLoadedMissing", {100, 1000});
  benchratio::compareAt("docIsLoadedMissing", "walkByDispatchId", {100, 1000}, "byName");
}

}  // namespace

// The peer first: the ratios of a benchmark are taken from runs before it.
BENCHMARK(walkByDispatchId)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(docIsLoadedMissing)->Apply(sizes)->Unit(benchmark::kMillisecond);

QUIL_BENCHMARK_MAIN(ratios)
