// Loading a start.env of 20,000 and 200,000 lines, beside a plain reader of the same file
// (std::getline, split at "=", lower-cased name into a std::unordered_map) and beside bare
// std::unordered_map insertion of the same pairs, in the same run. One line in ten redefines an
// earlier name, so both the replacing and the appending path are taken.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "QuilCadSystem/mzEnv.h"
#include "benchRatio.h"

namespace fs = std::filesystem;

namespace {

// Generates a start.env on disk and times three ways of turning its lines into name and value
// pairs. tree() builds the file once per size and process, so the loader and the plain reader
// parse the same bytes, while the insertion benchmark rebuilds the pairs in memory with the same
// index rule and touches no file. main() deletes the folders only after the runs, since the
// benchmarks share them.
std::string nameOf(size_t i) { return "Var_" + std::to_string(i); }
std::string valueOf(size_t i) { return "$TAVORIN/lib/" + std::to_string(i) + "/data;$OSNAME"; }

// The folder of a start.env with that many definition lines.
fs::path tree(size_t lines) {
  const fs::path root = fs::temp_directory_path() /
                        ("startenv-bench-" + std::to_string(getpid()) + "-" + std::to_string(lines));
  // Reuses the file from an earlier call, so repeated runs of a benchmark function don't write it
  // again. The process id in the folder name keeps concurrent runs apart.
  if (fs::exists(root / "start.env")) return root;
  fs::create_directories(root / "bin");
  std::ofstream out(root / "start.env", std::ios::binary);
  out << "; generated\n[ENVIRONS]\n";
  for (size_t i = 0; i < lines; ++i) {
    const size_t n = (i % 10 == 9) ? i / 2 : i;  // every tenth line redefines an earlier name
    out << nameOf(n) << '=' << valueOf(i) << '\n';
  }
  // One definition beyond the requested count: it gives Var_0 a second value from another section.
  out << "[ENVIRONS_x86]\nVar_0=x86\n";
  out.close();
  fs::permissions(root / "start.env", fs::perms(0644));
  return root;
}

void BM_LoadStartEnv(benchmark::State& state) {
  const size_t lines = static_cast<size_t>(state.range(0));
  // Only the path matters here: bin/lib.so is never created, and start.env lies one folder above
  // bin.
  const std::wstring module = (tree(lines) / "bin/lib.so").wstring();
  size_t pairs = 0;
  for (auto _ : state) {
    mzEnvVariableListC list;
    if (!mzEnvLoadStartEnvFrom(module, list)) state.SkipWithError("no start.env");
    pairs = list.pairs().size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["pairs"] = static_cast<double>(pairs);
  // The inverted rate is seconds per line, printed with an SI prefix: 20,000 lines in 2 ms show as
  // 100n.
  state.counters["ns/line"] =
      benchmark::Counter(static_cast<double>(lines),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PlainReaderUnorderedMap(benchmark::State& state) {
  const size_t lines = static_cast<size_t>(state.range(0));
  const fs::path file = tree(lines) / "start.env";
  for (auto _ : state) {
    std::unordered_map<std::string, std::string> map;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line[0] == '[') {
        inSection = line == "[ENVIRONS]" || line == "[ENVIRONS_x86]";
        continue;
      }
      const size_t equals = line.find('=');
      // Drops lines before the first accepted header, such as the leading remark, and lines
      // without "=".
      if (!inSection || equals == std::string::npos) continue;
      std::string name = line.substr(0, equals);
      // The cast matters because std::tolower is undefined for negative char values other than
      // EOF.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      map.insert_or_assign(std::move(name), line.substr(equals + 1));
    }
    benchmark::DoNotOptimize(map);
  }
}

void BM_UnorderedMapInsert(benchmark::State& state) {
  const size_t lines = static_cast<size_t>(state.range(0));
  std::vector<std::pair<std::wstring, std::wstring>> input;
  input.reserve(lines);
  for (size_t i = 0; i < lines; ++i) {
    const size_t n = (i % 10 == 9) ? i / 2 : i;
    const std::string name = nameOf(n), value = valueOf(i);
    // Widening char by char is enough because the generated text is pure ASCII.
    input.emplace_back(std::wstring(name.begin(), name.end()), std::wstring(value.begin(), value.end()));
  }
  for (auto _ : state) {
    std::unordered_map<std::wstring, std::wstring> map;
    // Copies from input, which must stay intact for the next iteration.
    for (const auto& [name, value] : input) map.insert_or_assign(name, value);
    benchmark::DoNotOptimize(map);
  }
}

BENCHMARK(BM_LoadStartEnv)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReaderUnorderedMap)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapInsert)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int status = benchratio::runBenchmarks(argc, argv);
  // For a size that a filter left out, tree() first writes the file and it is then removed.
  for (size_t lines : {size_t{20000}, size_t{200000}}) fs::remove_all(tree(lines));
  return status;
}
