// A plug-in module whose threads allocate and free through its own tracked memory manager, also
// freeing each other's blocks. The test unloads it afterwards: the thread caches must not keep
// the module loaded.
#include <cstdint>
#include <thread>
#include <vector>

#include "QuilCadSystem/dynobjmgr.h"
#include "QuilCadSystem/memman.h"

#define MEMTRACK_EXPORT extern "C" __attribute__((visibility("default")))

// Runs the threads to their end; answers the live blocks of the module's tracker afterwards minus
// those before.
MEMTRACK_EXPORT long long memtrackModuleThreads(int threads, int blocks) {
  const size_t before = mzMemTrackC::module().liveCount();
  std::vector<std::vector<void*>> made(static_cast<size_t>(threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&made, t, blocks] {
      for (int i = 0; i < blocks; ++i) {
        void* block = QuilMemAlloc(static_cast<size_t>((i * 53 + t * 7) % 2100));
        if (i % 2)
          QuilMemFree(block);
        else
          made[static_cast<size_t>(t)].push_back(block);
      }
    });
  }
  for (auto& worker : workers) worker.join();
  workers.clear();
  // Each thread frees the blocks its neighbour kept.
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&made, t, threads] {
      for (void* block : made[static_cast<size_t>((t + 1) % threads)]) QuilMemFree(block);
    });
  }
  for (auto& worker : workers) worker.join();
  return static_cast<long long>(mzMemTrackC::module().liveCount()) - static_cast<long long>(before);
}
