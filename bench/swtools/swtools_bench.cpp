// The part builder's first naming loop: assignNameToNewFeature with the key "swEnvItems", an
// empty name and rememberAsLast 0 until it answers 0, over an opened part of n features (200 and
// 2,000), each call walking from the first feature as the naming does. Beside it, the same loop
// asking "already named" through the list's own first-match lookup (isFeatureStored) instead of
// the set of names the wrapper keeps beside the list. The stand-in's journal is off (its control
// file). Goal: ten times the features at most 120 times the time; the list search grows about
// 1,000 times.
//
// Counters: "x_list": the loop's time over the list search's; "growth": the time over the time at
// ten times fewer features.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../besidePeer.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "benchRatio.h"
#include "solidworks/swPart.h"
#include "win32/objbase.h"
#include "win32/winreg.h"

namespace {

namespace fs = std::filesystem;

void check(bool ok) {
  if (!ok) std::abort();
}

// The stand-in's application, made once, with its journal off.
// The folder of the benchmark's files while one is written and read; removed with it.
fs::path folder() {
  const fs::path path = fs::temp_directory_path() / ("quil-swtools-bench-" + std::to_string(getpid()));
  fs::create_directories(path);
  return path;
}

// Removes the file and its folder.
void removeWithFolder(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
  fs::remove(file.parent_path(), ignored);
}

ISwApplication* application() {
  static ISwApplication* app = [] {
    const fs::path control = folder() / "solidworks.control";
    std::ofstream(control) << "JOURNAL( OFF )\n";
    setenv("QUIL_SOLIDWORKS_CONTROL", control.c_str(), 1);
    check(SUCCEEDED(CoInitialize(nullptr)));
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
    CLSID clsid{};
    check(CLSIDFromProgID(u"SldWorks.Application", &clsid) == S_OK);
    ISwApplication* made = nullptr;
    const HRESULT created =
        CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ISwApplication::iid, reinterpret_cast<void**>(&made));
    if (FAILED(created))
      std::fprintf(stderr, "swtools_bench: no application (0x%08X)\n", static_cast<unsigned>(created));
    check(SUCCEEDED(created));
    if (!getMetaTreeApi())
      std::fprintf(stderr, "swtools_bench: no tree store (TAVORIN names the installation)\n");
    check(getMetaTreeApi() != nullptr);
    removeWithFolder(control);  // read by the first creation
    return made;
  }();
  return app;
}

// An opened part of n features "F1" ... "Fn" (type "Extrusion").
swcom::swPtrC<ISwModelDoc> partOf(int64_t n) {
  (void)application();
  const fs::path file = folder() / ("part" + std::to_string(n) + ".sldprt");
  {
    std::ofstream out(file);
    out << "SWPART( TITLE(\"Bench\") FEATURES(\n";
    for (int64_t k = 1; k <= n; ++k) out << "  SWFEATURE( NAME(\"F" << k << "\") TYPE(\"Extrusion\") )\n";
    out << ") CONFIGURATIONS( SWCONFIGURATION( NAME(\"Default\") ) ) )\n";
  }
  ISwModelDoc* doc = nullptr;
  LONG errors = 0, warnings = 0;
  const HRESULT opened = application()->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), 1, 1,
                                                     _bstr_t(u"").GetBSTR(), &errors, &warnings, &doc);
  if (FAILED(opened) || !doc)
    std::fprintf(stderr, "swtools_bench: %s does not open (0x%08X, errors %ld)\n", file.c_str(),
                 static_cast<unsigned>(opened), static_cast<long>(errors));
  check(SUCCEEDED(opened) && doc);
  removeWithFolder(file);  // the document is read whole
  return swcom::swPtrC<ISwModelDoc>(doc);
}

// A wrapper over a neutral part and the document.
struct wrapperS {
  metaObjectC neutral = metaObjectC::createFromString(mzComStringC("PART( NAME(\"bench\") )"), true, 0);
  swPartC part{m3dPartC(neutral.getThis(), false)};
  explicit wrapperS(ISwModelDoc* doc) {
    doc->AddRef();
    part.modelDoc.reset(doc);
  }
};

// The loop as the part builder runs it.
int64_t nameTemplate(ISwModelDoc* doc) {
  wrapperS wrapper(doc);
  int64_t named = 0;
  for (_bstr_t name; wrapper.part.assignNameToNewFeature(mzComStringC("swEnvItems"), name, 0);
       name = _bstr_t())
    ++named;
  wrapper.part.detached = 1;  // release what was stored
  return named;
}

// The same loop, "already named" asked through the list's first-match lookup.
int64_t nameTemplateByList(ISwModelDoc* doc) {
  wrapperS wrapper(doc);
  int64_t named = 0;
  for (bool found = true; found;) {
    found = false;
    ISwFeature* feature = nullptr;
    (void)swcom::call(doc, &ISwModelDoc::FirstFeature, &feature);
    swcom::swPtrC<ISwFeature> at(feature);
    while (at && !found) {
      BSTR name = nullptr;
      (void)swcom::call(at, &ISwFeature::GetTypeName, &name);
      SysFreeString(name);
      (void)swcom::call(at, &ISwFeature::GetName, &name);
      const _bstr_t held(name, false);
      if (!wrapper.part.isFeatureStored(held)) {
        wrapper.part.storeNamedFeature(at.get(), mzComStringC("swEnvItems"));
        found = true;
        ++named;
      }
      ISwFeature* next = nullptr;
      (void)swcom::call(at, &ISwFeature::GetNextFeature, &next);
      at.reset(next);
    }
  }
  wrapper.part.detached = 1;
  return named;
}

void BM_SwEnvItemsNaming(benchmark::State& state) {
  const swcom::swPtrC<ISwModelDoc> doc = partOf(state.range(0));
  bench::timeBesidePeer(
      state, "list", [&] { check(nameTemplate(doc.get()) == state.range(0)); },
      [&] { check(nameTemplateByList(doc.get()) == state.range(0)); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_SwEnvItemsNaming)
    ->Arg(200)
    ->Arg(2000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void setup() { benchratio::growth("BM_SwEnvItemsNaming", {200, 2000}); }

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
