// A plug-in module for the tests of module-wide state: it exports a few test hooks (a real
// plug-in exports nothing) that report what its own copy of the base library holds.
#include <string>

#include "QuilCadSystem/mzGlobalCleanup.h"
#include "QuilCadSystem/mzModule.h"
#include "QuilCadSystem/mzModuleWide.h"

#define SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Recorder = void (*)(const char* text);
Recorder recorder = nullptr;

struct ModuleWideThing {
  int created = 0;
};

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

SAMPLE_EXPORT void sampleRunOwnCleanups() { mzRunGlobalCleanupFor(reinterpret_cast<const void*>(&sampleBaseName)); }

// A callback living in this module, for another module's cleanup list.
SAMPLE_EXPORT bool sampleCleanupCallback() { return recordCleanup<7>(); }
