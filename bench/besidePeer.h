// A hot path and its peer (the best library doing the same job, or a naive baseline) timed in the
// same iteration, one after the other, so that both see the same state of the machine. Times are
// the calling thread's CPU time, which the other loads of a shared machine do not stretch. The
// benchmark's time is the subject's (register it with UseManualTime()); the counters give the
// peer's time per iteration and the ratio subject / peer.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <string>

namespace bench {

inline double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// subject() and peer() each do one iteration's work; peerName names the ratio counter
// ("x_<peerName>") and the peer's time ("<peerName>_ms"). prepare() runs first in every iteration,
// outside both timings.
template <class Prepare, class Subject, class Peer>
void timeBesidePeerPrepared(benchmark::State& state, const char* peerName, Prepare&& prepare,
                            Subject&& subject, Peer&& peer) {
  double subjectSeconds = 0, peerSeconds = 0;
  for (auto _ : state) {
    prepare();
    const double start = threadSeconds();
    subject();
    const double middle = threadSeconds();
    peer();
    const double end = threadSeconds();
    subjectSeconds += middle - start;
    peerSeconds += end - middle;
    state.SetIterationTime(middle - start);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters[std::string(peerName) + "_ms"] = iterations > 0 ? 1e3 * peerSeconds / iterations : 0;
  state.counters[std::string("x_") + peerName] = peerSeconds > 0 ? subjectSeconds / peerSeconds : 0;
}

template <class Subject, class Peer>
void timeBesidePeer(benchmark::State& state, const char* peerName, Subject&& subject, Peer&& peer) {
  timeBesidePeerPrepared(
      state, peerName, [] {}, subject, peer);
}

}  // namespace bench
