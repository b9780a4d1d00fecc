/*
 * Keeps a list of wanted ratios and works them out while the benchmarks run. The registering
 * functions only store name triples, so they must be called before the run starts. The reporter
 * then records the time of each comparable row under benchmark name and row, and looks up the
 * peer's time in the same record. A peer that has not been reported yet, or was filtered out on
 * the command line, yields no counter and no error.
 */
#include "benchRatio.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <utility>
#include <vector>

namespace benchratio {

namespace {

struct ratioS {
  std::string subject;
  std::string peer;
  std::string counter;
};

std::vector<ratioS>& ratios() {
  static std::vector<ratioS> all;
  return all;
}

// Arguments given names appear in the key as the library writes them, such as
// "BM_SaveSubtree/crc:1", so registered names must match that spelling.
std::string nameOf(const benchmark::BenchmarkReporter::Run& run) {
  const benchmark::BenchmarkName& n = run.run_name;
  return n.args.empty() ? n.function_name : n.function_name + "/" + n.args;
}

// Which row of a benchmark's report a time belongs to: a repetition or an aggregate.
std::string rowOf(const benchmark::BenchmarkReporter::Run& run) {
  if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Aggregate) return run.aggregate_name;
  // The "#" keeps repetition rows apart from aggregate names; a run without repetitions gets "#0".
  return "#" + std::to_string(run.repetition_index);
}

bool comparable(const benchmark::BenchmarkReporter::Run& run) {
  // Failed runs and complexity fits hold no usable time per iteration.
  if (run.error_occurred || run.report_big_o || run.report_rms) return false;
  if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Aggregate) return true;
  return run.aggregate_name == "mean" || run.aggregate_name == "median";
}

double timeOf(const benchmark::BenchmarkReporter::Run& run) {
  // Seconds, whatever unit the benchmark reports in.
  const double perUnit = benchmark::GetTimeUnitMultiplier(run.time_unit);
  // A manual time (UseManualTime) is kept as the real time; the CPU time would take in what the
  // iteration does outside the timed part (the peer of bench::timeBesidePeer).
  const std::string& kind = run.run_name.time_type;
  const bool real =
      kind.find("real_time") != std::string::npos || kind.find("manual_time") != std::string::npos;
  // The adjusted times are already scaled to the run's unit, so 2.5 ms is divided by 1000 to give
  // 0.0025.
  return (real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) / perUnit;
}

class ratioReporterC final : public benchmark::ConsoleReporter {
 public:
  explicit ratioReporterC(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    // The reports are const, so the counters go on a copy.
    std::vector<Run> out = reports;
    for (Run& run : out) {
      if (!comparable(run)) continue;
      const std::string name = nameOf(run);
      const std::string row = rowOf(run);
      times_[name][row] = timeOf(run);
      for (const ratioS& r : ratios()) {
        if (r.subject != name) continue;
        const auto peer = times_.find(r.peer);
        if (peer == times_.end()) continue;
        const auto at = peer->second.find(row);
        // A zero peer time would make the division meaningless.
        if (at == peer->second.end() || at->second <= 0) continue;
        run.counters[r.counter] = benchmark::Counter(times_[name][row] / at->second);
      }
    }
    ConsoleReporter::ReportRuns(out);
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

void compare(const std::string& subject, const std::string& peer, const std::string& counter) {
  ratios().push_back({subject, peer, counter});
}

void growth(const std::string& function, std::initializer_list<int64_t> sizes, const std::string& counter) {
  const int64_t* before = nullptr;
  for (const int64_t& size : sizes) {
    if (before)
      compare(function + "/" + std::to_string(size), function + "/" + std::to_string(*before), counter);
    // Points into the list's own array, which outlives the loop; {1000, 10000, 100000} gives two
    // ratios.
    before = &size;
  }
}

void compareAt(const std::string& subject, const std::string& peer, std::initializer_list<int64_t> sizes,
               const std::string& counter) {
  for (int64_t size : sizes) {
    compare(subject + "/" + std::to_string(size), peer + "/" + std::to_string(size), counter);
  }
}

int runBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so whatever remains stops the program before
  // anything runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ratioReporterC reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                : benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchratio
