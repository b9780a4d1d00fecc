// Alloc/free mixes of 8 to 2048 bytes through the tracked memory manager (tracking off, leak
// tracking on, allocation stacks on) beside glibc malloc, on one and on eight threads. Each
// thread keeps 256 live blocks and, per operation, frees one of them and allocates a new one of
// a random size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "QuilCadSystem/dynobjmgr.h"

namespace {

constexpr size_t liveBlocks = 256;

// One tracker per setting, shared by the threads of a run.
mzMemTrackC& trackerWith(int32_t flags) {
  static mzMemTrackC* trackers[8] = {};
  static mzCriticalSectionC guard;
  mzCriticalSectionLockC lock(guard);
  if (!trackers[flags]) {
    trackers[flags] = new mzMemTrackC();
    trackers[flags]->setFlags(flags);
  }
  return *trackers[flags];
}

struct Malloc {
  void* allocate(size_t size) { return std::malloc(size); }
  void release(void* block) { std::free(block); }
};

struct Tracked {
  mzMemTrackC& tracker;
  void* allocate(size_t size) { return tracker.allocate(size); }
  void release(void* block) { tracker.release(block); }
};

template <class Allocator>
void runMix(benchmark::State& state, Allocator allocator) {
  uint64_t random = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(state.thread_index() + 1);
  auto next = [&random] {
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    return random;
  };
  std::vector<void*> blocks(liveBlocks);
  for (auto& block : blocks) block = allocator.allocate(8 + next() % 2041);
  for (auto _ : state) {
    const uint64_t r = next();
    void*& block = blocks[r % liveBlocks];
    allocator.release(block);
    const size_t size = 8 + (r >> 16) % 2041;
    block = allocator.allocate(size);
    *static_cast<volatile char*>(block) = 1;
  }
  for (void* block : blocks) allocator.release(block);
  state.SetItemsProcessed(state.iterations());
}

void BM_GlibcMalloc(benchmark::State& state) { runMix(state, Malloc{}); }
void BM_Tracked(benchmark::State& state) { runMix(state, Tracked{trackerWith(0)}); }
void BM_TrackedLeak(benchmark::State& state) { runMix(state, Tracked{trackerWith(mzMemTrackLeak)}); }
void BM_TrackedLocation(benchmark::State& state) { runMix(state, Tracked{trackerWith(mzMemTrackLocation)}); }

}  // namespace

BENCHMARK(BM_GlibcMalloc)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Tracked)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_TrackedLeak)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_TrackedLocation)->Threads(1)->Threads(8)->UseRealTime();

BENCHMARK_MAIN();
