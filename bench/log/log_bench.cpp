// The cost of logging that writes nothing: a traced operation while tracing is off, and a
// channel entry below the channel's threshold, against the core library stand-in's log service.
// Beside them: one virtual call (what both should cost) and spdlog's filtered-out entries.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>

#include "QuilCadSystem/coreLoader.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComString.h"
#include "benchRatio.h"
#include "quilcore/quilcoreLogControl.h"

#ifdef QUIL_BENCH_SPDLOG
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>
#endif

namespace {

struct opaqueS {
  virtual ~opaqueS() = default;
  virtual int call(int v) = 0;
};
struct implS final : opaqueS {
  __attribute__((noinline)) int call(int v) override { return v + 1; }
};

opaqueS* makeOpaque() {
  static implS impl;
  opaqueS* p = &impl;
  benchmark::DoNotOptimize(p);
  return p;
}

const quilcoreLogControlS* logControl() {
  void* slot = nullptr;
  if (!getCoreProcAddress("quilcoreLogControl", &slot)) return nullptr;
  return reinterpret_cast<quilcoreLogControlF>(slot)();
}

void BM_VirtualCall(benchmark::State& state) {
  opaqueS* p = makeOpaque();
  int v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p);
    v = p->call(v);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_VirtualCall);

void BM_TracedNoOp_TracingOff(benchmark::State& state) {
  if (const quilcoreLogControlS* control = logControl()) control->setTracing(false);
  int v = 0;
  for (auto _ : state) {
    v = mzComTraceOperation("noop(value)", [&] { return v + 1; });
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_TracedNoOp_TracingOff);

void BM_ChannelEntryBelowThreshold(benchmark::State& state) {
  if (const quilcoreLogControlS* control = logControl())
    control->setChannelThreshold("bench.log.channel", 10000);
  static StaticLogger channel("bench.log.channel");
  int v = 0;
  for (auto _ : state) {
    channel.entry(mzLogLevelDirectCall, __PRETTY_FUNCTION__,
                  [&] { return mzComStringC("called on %1 for channel %2", -1).arg(intToString(v)); });
    benchmark::DoNotOptimize(++v);
  }
}
BENCHMARK(BM_ChannelEntryBelowThreshold);

#ifdef QUIL_BENCH_SPDLOG
std::shared_ptr<spdlog::logger> spdlogLogger() {
  static auto logger =
      std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>());
  logger->set_level(spdlog::level::info);
  return logger;
}

void BM_Spdlog_TraceFilteredOut(benchmark::State& state) {
  auto logger = spdlogLogger();
  int v = 0;
  for (auto _ : state) {
    logger->trace("noop({})", v);
    benchmark::DoNotOptimize(++v);
  }
}
BENCHMARK(BM_Spdlog_TraceFilteredOut);

void BM_Spdlog_DebugBelowLevel(benchmark::State& state) {
  auto logger = spdlogLogger();
  int v = 0;
  for (auto _ : state) {
    logger->debug("called on {} for channel {}", v, "bench.log.channel");
    benchmark::DoNotOptimize(++v);
  }
}
BENCHMARK(BM_Spdlog_DebugBelowLevel);
#endif

}  // namespace

// The core library is loaded at the first use of the log service, during static initialisation,
// so the installation must be known before the program starts: restart with it when it is not.
int main(int argc, char** argv) {
  if (!std::getenv("TAVORIN")) {
    setenv("TAVORIN", QUIL_INST_DIR, 1);
    execv("/proc/self/exe", argv);
  }
  if (!logControl()) std::fprintf(stderr, "warning: the core library stand-in is not loaded\n");
  return benchratio::runBenchmarks(argc, argv);
}
