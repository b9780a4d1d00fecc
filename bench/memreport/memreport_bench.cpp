// The leak report (summary and detail with parents and type names) over many live blocks, beside
// a plain walk of the same blocks that writes one line per block (address and size, no parent, no
// type name) in the same iteration (ratio counter x_walk); and glibc's own heap report
// (malloc_info) over the same number of live malloc blocks.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../besidePeer.h"
#include "QuilCadSystem/dynobjop.h"

namespace {

struct Linked {
  virtual ~Linked() = default;
  Linked* next = nullptr;
  void* data = nullptr;
};

// Every live page block of the tracker, in the order of its lists, one line each.
void plainWalk(mzMemTrackC& tracker, std::string& text) {
  text.clear();
  long long id = 0;
  char line[96];
  for (size_t list = 0; list <= mzMemTrackC::fullList; ++list) {
    for (mzMemTrackPageC* page = tracker.listHead(list); page; page = page->next) {
      for (uintptr_t i = 0; i < page->slotCount; ++i) {
        mzMemTrackBlockHeaderC* h = page->slot(i);
        ++id;
        if (h->owner != reinterpret_cast<uintptr_t>(page)) continue;
        const int n =
            std::snprintf(line, sizeof line, "Id %6lld,Mem %6llu, (0x%016llX)\n", id,
                          static_cast<unsigned long long>(h->size),
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(h->payload())));
        text.append(line, static_cast<size_t>(n));
      }
    }
  }
}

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
  std::string text, walked;
  bench::timeBesidePeer(
      state, "walk",
      [&] {
        tracker->reportText(text);
        benchmark::DoNotOptimize(text.data());
      },
      [&] {
        plainWalk(*tracker, walked);
        benchmark::DoNotOptimize(walked.data());
      });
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

BENCHMARK(BM_LeakReport)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlibcMallocInfo)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
