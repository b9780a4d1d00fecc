// The leak report (summary and detail with parents and type names) over many live blocks,
// beside glibc's own heap report (malloc_info) over the same number of live malloc blocks.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QuilCadSystem/dynobjop.h"

namespace {

struct Linked {
  virtual ~Linked() = default;
  Linked* next = nullptr;
  void* data = nullptr;
};

void BM_LeakReport(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  auto* tracker = new mzMemTrackC();
  tracker->setFlags(mzMemTrackLeak | mzMemTrackTypeInfo);
  std::vector<void*> blocks;
  Linked* previous = nullptr;
  for (size_t i = 0; i < count; ++i) {
    if (i % 2 == 0) {
      auto* node = new (tracker->allocate(sizeof(Linked))) Linked();
      node->next = previous;
      previous = node;
      blocks.push_back(node);
    } else {
      void* data = tracker->allocate(16 + (i % 200));
      previous->data = data;
      blocks.push_back(data);
    }
  }
  std::string text;
  for (auto _ : state) {
    tracker->reportText(text);
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
  for (void* block : blocks) tracker->release(block);
  tracker->setFlags(0);  // no leak report at the end
  tracker->shutdown();
  delete tracker;
}

void BM_GlibcMallocInfo(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  std::vector<void*> blocks;
  for (size_t i = 0; i < count; ++i) blocks.push_back(std::malloc(i % 2 == 0 ? 24 : 16 + (i % 200)));
  size_t bytes = 0;
  for (auto _ : state) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    malloc_info(0, out);
    std::fclose(out);
    bytes = size;
    std::free(buffer);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
  for (void* block : blocks) std::free(block);
}

}  // namespace

BENCHMARK(BM_LeakReport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlibcMallocInfo)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
