// Alloc/free mixes of 8 to 2048 bytes through the tracked memory manager (tracking off, leak
// tracking on, allocation stacks on) beside glibc malloc, on one and on eight threads. Each
// thread keeps 256 live blocks and, per operation, frees one of them and allocates a new one of
// a random size. The hand-over runs free every block on another thread than the one that made it.
// The batch runs put 1,000 such operations of a tracker setting beside 1,000 of glibc malloc in
// the same iteration (ratio counter x_malloc), on one thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../besidePeer.h"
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

// The live blocks of one allocator and the random sizes of its operations, kept across batches.
template <class Allocator>
struct MixBatchC {
  static constexpr int operations = 1000;
  Allocator allocator;
  uint64_t random = 0x9E3779B97F4A7C15ull;
  std::vector<void*> blocks;

  explicit MixBatchC(Allocator a) : allocator(a), blocks(liveBlocks) {
    for (auto& block : blocks) block = allocator.allocate(8 + next() % 2041);
  }
  ~MixBatchC() {
    for (void* block : blocks) allocator.release(block);
  }
  uint64_t next() {
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    return random;
  }
  void run() {
    for (int i = 0; i < operations; ++i) {
      const uint64_t r = next();
      void*& block = blocks[r % liveBlocks];
      allocator.release(block);
      block = allocator.allocate(8 + (r >> 16) % 2041);
      *static_cast<volatile char*>(block) = 1;
    }
  }
};

void batchBesideMalloc(benchmark::State& state, int32_t flags) {
  MixBatchC<Tracked> tracked(Tracked{trackerWith(flags)});
  MixBatchC<Malloc> plain(Malloc{});
  bench::timeBesidePeer(
      state, "malloc", [&] { tracked.run(); }, [&] { plain.run(); });
  state.SetItemsProcessed(state.iterations() * MixBatchC<Malloc>::operations);
}

// Thread i hands each block it makes to thread i + 1 through a ring and frees the blocks thread
// i - 1 handed to it; a block that finds the ring full is freed at once.
struct HandOverRingC {
  static constexpr size_t size = 1024;
  alignas(64) std::atomic<size_t> taken{0};  // by the next thread
  alignas(64) std::atomic<size_t> put{0};    // by this thread
  void* blocks[size];
};
HandOverRingC rings[8];

template <class Allocator>
void runHandOver(benchmark::State& state, Allocator allocator) {
  const int threads = state.threads();
  HandOverRingC& out = rings[state.thread_index()];
  HandOverRingC& in = rings[(state.thread_index() + threads - 1) % threads];
  uint64_t random = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(state.thread_index() + 1);
  for (auto _ : state) {
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    void* block = allocator.allocate(8 + random % 2041);
    *static_cast<volatile char*>(block) = 1;
    const size_t put = out.put.load(std::memory_order_relaxed);
    if (put - out.taken.load(std::memory_order_acquire) < HandOverRingC::size) {
      out.blocks[put % HandOverRingC::size] = block;
      out.put.store(put + 1, std::memory_order_release);
    } else {
      allocator.release(block);
    }
    const size_t taken = in.taken.load(std::memory_order_relaxed);
    if (taken != in.put.load(std::memory_order_acquire)) {
      allocator.release(in.blocks[taken % HandOverRingC::size]);
      in.taken.store(taken + 1, std::memory_order_release);
    }
  }
  // Every thread has left the loop (the benchmark library waits for all of them): free what is
  // still on its way to this one.
  for (size_t taken = in.taken.load(); taken != in.put.load(); ++taken)
    allocator.release(in.blocks[taken % HandOverRingC::size]);
  in.taken.store(in.put.load());
  state.SetItemsProcessed(state.iterations());
}

void BM_GlibcMalloc(benchmark::State& state) { runMix(state, Malloc{}); }
void BM_Tracked(benchmark::State& state) { runMix(state, Tracked{trackerWith(0)}); }
void BM_TrackedLeak(benchmark::State& state) { runMix(state, Tracked{trackerWith(mzMemTrackLeak)}); }
void BM_TrackedLocation(benchmark::State& state) { runMix(state, Tracked{trackerWith(mzMemTrackLocation)}); }
void BM_TrackedBatch(benchmark::State& state) { batchBesideMalloc(state, 0); }
void BM_TrackedLocationBatch(benchmark::State& state) { batchBesideMalloc(state, mzMemTrackLocation); }
void BM_GlibcMallocHandOver(benchmark::State& state) { runHandOver(state, Malloc{}); }
void BM_TrackedHandOver(benchmark::State& state) { runHandOver(state, Tracked{trackerWith(0)}); }
void BM_TrackedLeakHandOver(benchmark::State& state) {
  runHandOver(state, Tracked{trackerWith(mzMemTrackLeak)});
}

}  // namespace

BENCHMARK(BM_GlibcMalloc)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Tracked)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_TrackedLeak)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_TrackedLocation)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_TrackedBatch)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackedLocationBatch)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlibcMallocHandOver)->Threads(8)->UseRealTime();
BENCHMARK(BM_TrackedHandOver)->Threads(8)->UseRealTime();
BENCHMARK(BM_TrackedLeakHandOver)->Threads(8)->UseRealTime();

BENCHMARK_MAIN();
