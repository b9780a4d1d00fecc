// Ratio counters of the benchmark programs: a hot path's time beside its peer (the best library
// doing the same job, or a naive baseline) and beside its own run at a smaller input, both taken
// from the same run and printed as counters of the benchmark they belong to.
//
// Benchmarks are named by their function and arguments, "BM_StoreWalk/10000" (without the
// "real_time" and other suffixes). A ratio is the benchmark's time per iteration (real or manual
// time for benchmarks that use it, otherwise CPU time) divided by its peer's from the same repetition; the
// mean and median rows divide the peer's mean and median. A peer must run before the benchmarks
// compared with it: register peers first.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace benchratio {

// counter on subject = time of subject / time of peer.
void compare(const std::string& subject, const std::string& peer, const std::string& counter);

// counter on function/<size> = its time / the time of function at the size before it in sizes,
// for every size but the first: how the time grows with the input ("growth", with sizes ten
// times apart: at most 12 for a linear path).
void growth(const std::string& function, std::initializer_list<int64_t> sizes,
            const std::string& counter = "growth");

// For every size: counter on subject/<size> = its time / that of peer/<size>.
void compareAt(const std::string& subject, const std::string& peer, std::initializer_list<int64_t> sizes,
               const std::string& counter);

// Initialises Google Benchmark with the command line, runs the selected benchmarks with a console
// reporter that adds the ratio counters, and shuts down; the program's exit code.
int runBenchmarks(int argc, char** argv);

}  // namespace benchratio

// The main function of a benchmark program whose ratios are registered by setup (a function
// taking nothing, called before the benchmarks run).
#define QUIL_BENCHMARK_MAIN(setup)                  \
  int main(int argc, char** argv) {                 \
    setup();                                        \
    return ::benchratio::runBenchmarks(argc, argv); \
  }
