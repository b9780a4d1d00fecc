// A plug-in module for the tests of module-wide state: it exports a few test hooks (a real
// plug-in exports nothing) that report what its own copy of the base library holds.
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "QuilCadSystem/mzGlobalCleanup.h"
#include "QuilCadSystem/mzModule.h"
#include "QuilCadSystem/mzModuleWide.h"

#define SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Recorder = void (*)(const char* text);
Recorder recorder = nullptr;

std::atomic<int> thingsConstructed{0};
std::atomic<int> concurrentRuns{0};

struct ModuleWideThing {
  ModuleWideThing() { ++thingsConstructed; }
};

bool countRun() {
  ++concurrentRuns;
  return true;
}

template <int Priority>
bool recordCleanup() {
  if (recorder) recorder((std::string(SAMPLE_MODULE_NAME) + ":" + std::to_string(Priority)).c_str());
  return true;
}

}  // namespace

SAMPLE_EXPORT void sampleSetRecorder(Recorder r) { recorder = r; }

SAMPLE_EXPORT const wchar_t* sampleBaseName() { return mzThisModuleBaseName(); }

SAMPLE_EXPORT void* sampleModuleWideObject() { return mzModuleWideT<ModuleWideThing, 0>::instance(); }

// Registers the cleanups in a scrambled order; they must run from the highest priority down.
SAMPLE_EXPORT void sampleRegisterCleanups() {
  mzRegisterGlobalCleanup(&recordCleanup<-100000>, -100000);
  mzRegisterGlobalCleanup(&recordCleanup<0>, 0);
  mzRegisterGlobalCleanup(&recordCleanup<-1000001>, -1000001);
  mzRegisterGlobalCleanup(&recordCleanup<-30000>, -30000);
}

SAMPLE_EXPORT void sampleRunOwnCleanups() {
  mzRunGlobalCleanupFor(reinterpret_cast<const void*>(&sampleBaseName));
}

bool throwingCleanup() { throw std::runtime_error(std::string(SAMPLE_MODULE_NAME) + " cleanup failed"); }

// Registers a cleanup that throws between two that record, for the unload.
SAMPLE_EXPORT void sampleRegisterThrowingCleanup() {
  mzRegisterGlobalCleanup(&recordCleanup<2>, 2);
  mzRegisterGlobalCleanup(&throwingCleanup, 1);
  mzRegisterGlobalCleanup(&recordCleanup<0>, 0);
}

// A callback living in this module, for another module's cleanup list.
SAMPLE_EXPORT bool sampleCleanupCallback() { return recordCleanup<7>(); }

// Registers `each` cleanups from each of `threads` threads at once, then runs this module's
// cleanups and answers how many of those registrations ran.
SAMPLE_EXPORT int sampleRegisterFromThreads(int threads, int each) {
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([each] {
      for (int i = 0; i < each; ++i) mzRegisterGlobalCleanup(&countRun, 1);
    });
  for (auto& thread : pool) thread.join();
  concurrentRuns = 0;
  sampleRunOwnCleanups();
  return concurrentRuns.load();
}

// Asks for the module-wide object from `threads` threads at once; answers how many objects were
// constructed and whether every thread got the same one.
SAMPLE_EXPORT int sampleModuleWideFromThreads(int threads, bool* allSame) {
  std::vector<void*> seen(static_cast<size_t>(threads));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back(
        [&seen, t] { seen[static_cast<size_t>(t)] = mzModuleWideT<ModuleWideThing, 0>::instance(); });
  for (auto& thread : pool) thread.join();
  *allSame = true;
  for (void* p : seen) *allSame = *allSame && p == seen[0] && p != nullptr;
  return thingsConstructed.load();
}
