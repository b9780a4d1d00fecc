// The native check-in of an assembly of n part occurrences (100 and 1,000) of 50 parts in three
// levels (the top, 10 sub-assemblies of two leaf assemblies each, every leaf holding n / 40
// occurrences of five parts, then n / 2 occurrences in the top itself, each found below) and of a part of n
// dimensions (500 and 5,000, each of its own feature and name), with the name indexes that answer the first
// match of the member search and of the variable search, beside the same check-in searching MEMBERS
// (findMemberByCadIdent) and VARIABLES (a walk over the descriptions) for every component and every
// dimension. The stand-in's journal is off (its control file) and its previews go to a folder in memory,
// emptied after each check-in. Goal: ten times the input at most fifteen times the time ("growth");
// "x_linear" is the check-in's time over the linear form's, and the linear form's own growth is reported by
// the "Linear" benchmarks.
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
#include "benchRatio.h"
#include "solidworks/natCheckin.h"
#include "win32/objbase.h"
#include "win32/winreg.h"

namespace {

namespace fs = std::filesystem;

using bench::check;

// The benchmark's own folder (documents and previews).
const fs::path& folder() { return bench::checkinFolder("swlink-bench"); }
void emptyPreviews() { bench::emptyPreviews(folder()); }

ISwApplication* application() {
  static ISwApplication* app = [] {
    const fs::path control = folder() / "solidworks.control";
    std::ofstream(control) << "JOURNAL( OFF )\n";
    setenv("QUIL_SOLIDWORKS_CONTROL", control.c_str(), 1);
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) setenv(name, (folder() / "previews").c_str(), 1);
    check(SUCCEEDED(CoInitialize(nullptr)));
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
    CLSID clsid{};
    check(CLSIDFromProgID(u"SldWorks.Application", &clsid) == S_OK);
    ISwApplication* made = nullptr;
    check(SUCCEEDED(
        CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ISwApplication::iid, reinterpret_cast<void**>(&made))));
    if (!getMetaTreeApi())
      std::fprintf(stderr, "swlink_bench: no tree store (TAVORIN names the installation)\n");
    check(getMetaTreeApi() != nullptr);
    return made;
  }();
  return app;
}

void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

const char* const kTail = " CONFIGURATIONS( SWCONFIGURATION( NAME(\"Default\") ) ) ";

std::string part(const std::string& title, int64_t dimensions) {
  std::string text = "SWPART( TITLE(\"" + title + "\") FEATURES(\n";
  for (int64_t k = 1; k <= dimensions; ++k)
    text += "  SWFEATURE( NAME(\"F" + std::to_string(k) +
            "\") TYPE(\"Extrusion\") DIMENSIONS( SWDIMENSION( NAME(\"D" + std::to_string(k) + "@F" +
            std::to_string(k) + "\") VALUE(0.01) TYPE(2) ) ) )\n";
  return text + ")" + kTail +
         "CUSTOMPROPERTIES( SWPROPERTY( CONFIGURATION(\"\") NAME(\"Material\") TYPE(30) VALUE(\"Steel\") ) ) "
         ")\n";
}

std::string assembly(const std::string& title, const std::vector<std::string>& files) {
  std::string text = "SWASSEMBLY( TITLE(\"" + title + "\") FEATURES()" + kTail + "COMPONENTS(\n";
  for (size_t k = 0; k < files.size(); ++k)
    text += "  SWCOMPONENT( NAME(\"c" + std::to_string(k) + "\") FILE(\"" + files[k] + "\") )\n";
  return text + ") )\n";
}

// The files of the assembly of n occurrences; answers the top's path.
fs::path assemblyFiles(int64_t occurrences) {
  const fs::path dir = folder() / ("assembly" + std::to_string(occurrences));
  fs::create_directories(dir);
  for (int p = 0; p < 50; ++p)
    write(dir / ("p" + std::to_string(p) + ".sldprt"), part("p" + std::to_string(p), 3));
  std::vector<std::string> subs;
  for (int s = 0; s < 10; ++s) {
    std::vector<std::string> leaves;
    for (int l = 0; l < 2; ++l) {
      const int leaf = 2 * s + l;
      std::vector<std::string> parts;
      for (int64_t k = 0; k < occurrences / 40; ++k)
        parts.push_back("p" + std::to_string((5 * leaf + k % 5) % 50) + ".sldprt");
      const std::string name = "leaf" + std::to_string(leaf) + ".sldasm";
      write(dir / name, assembly(name, parts));
      leaves.push_back(name);
    }
    const std::string name = "sub" + std::to_string(s) + ".sldasm";
    write(dir / name, assembly(name, leaves));
    subs.push_back(name);
  }
  // The top's own occurrences come after the sub-assemblies that hold their parts: each is found
  // in the entries below and duplicated.
  for (int64_t k = 0; k < occurrences / 2; ++k) subs.push_back("p" + std::to_string(k % 50) + ".sldprt");
  write(dir / "top.sldasm", assembly("top", subs));
  return dir / "top.sldasm";
}

swcom::swPtrC<ISwModelDoc> opened(const fs::path& file, LONG type) {
  ISwModelDoc* doc = nullptr;
  LONG errors = 0, warnings = 0;
  const HRESULT status = application()->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), type, 1,
                                                     _bstr_t(u"").GetBSTR(), &errors, &warnings, &doc);
  if (FAILED(status) || !doc)
    std::fprintf(stderr, "swlink_bench: %s does not open (errors %ld)\n", file.c_str(),
                 static_cast<long>(errors));
  check(SUCCEEDED(status) && doc);
  return swcom::swPtrC<ISwModelDoc>(doc);
}

// The document of the benchmark's input, opened once per size.
ISwModelDoc* input(bool isAssembly, int64_t n) {
  static std::map<std::pair<bool, int64_t>, swcom::swPtrC<ISwModelDoc>> held;
  swcom::swPtrC<ISwModelDoc>& doc = held[{isAssembly, n}];
  if (!doc) {
    (void)application();
    if (isAssembly) {
      doc = opened(assemblyFiles(n), 2);
    } else {
      const fs::path file = folder() / ("dimensions" + std::to_string(n) + ".sldprt");
      write(file, part("dimensions", n));
      doc = opened(file, 1);
    }
  }
  return doc.get();
}

void checkIn(ISwModelDoc* doc, bool linear) {
  swCheckinC checkin(application(), mzComStringC("SolidWorks"));
  checkin.setLinearSearches(linear);
  const pShellHeaderC record = checkin.start(doc, mzComStringC());
  check(record.isValidObj());
  emptyPreviews();
}

void BM_AssemblyCheckin(benchmark::State& state) {
  ISwModelDoc* doc = input(true, state.range(0));
  bench::timeBesidePeer(
      state, "linear", [&] { checkIn(doc, false); }, [&] { checkIn(doc, true); });
}
void BM_AssemblyCheckinLinear(benchmark::State& state) {
  ISwModelDoc* doc = input(true, state.range(0));
  for (auto _ : state) checkIn(doc, true);
}
void BM_PartCheckin(benchmark::State& state) {
  ISwModelDoc* doc = input(false, state.range(0));
  bench::timeBesidePeer(
      state, "linear", [&] { checkIn(doc, false); }, [&] { checkIn(doc, true); });
}
void BM_PartCheckinLinear(benchmark::State& state) {
  ISwModelDoc* doc = input(false, state.range(0));
  for (auto _ : state) checkIn(doc, true);
}

BENCHMARK(BM_AssemblyCheckin)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssemblyCheckinLinear)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartCheckin)->Arg(500)->Arg(5000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartCheckinLinear)->Arg(500)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

void setup() {
  benchratio::growth("BM_AssemblyCheckin", {100, 1000});
  benchratio::growth("BM_AssemblyCheckinLinear", {100, 1000});
  benchratio::growth("BM_PartCheckin", {500, 5000});
  benchratio::growth("BM_PartCheckinLinear", {500, 5000});
  (void)folder();
}

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
