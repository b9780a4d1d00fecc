#include "QuilCadSystem/memman.h"

#include <cstdio>
#include <cstdlib>

#include <string>

#include "QuilCadSystem/dynobjmgr.h"
#include "QuilCadSystem/mzModule.h"
#include "QuilCadSystem/mzProcessEnv.h"
#include "QuilCadSystem/mzRuntimeLog.h"

namespace {

// 0 not yet fixed, 1 tracked manager, 2 standard allocator. Fixed by the module's first own
// initialiser, or by the first allocation should one come earlier; it never changes after.
int switchState = 0;

int fixSwitch() {
  int expected = 0;
  const int wanted = useCrtMalloc() ? 2 : 1;
  __atomic_compare_exchange_n(&switchState, &expected, wanted, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
  return __atomic_load_n(&switchState, __ATOMIC_ACQUIRE);
}

inline bool crt() {
  const int state = __atomic_load_n(&switchState, __ATOMIC_ACQUIRE);
  return (state != 0 ? state : fixSwitch()) == 2;
}

// Runs inside the module's unload (or the process's exit), where an exception would end the
// process. A program whose leak report could not be written ends with status 1, so that the lost
// report is not taken for success. A plug-in's exit step runs when it is unloaded, which is no end
// of the program: its failure is only said.
void memTrackExitStep() {
  mzMemTrackC& tracker = mzMemTrackC::module();
  try {
    tracker.shutdown();
  } catch (...) {
    mzRuntimeLogFault("the memory tracker's exit step");
  }
  if (tracker.exitReportUnwritten() && mzThisModuleIsProgram()) {
    std::fflush(nullptr);
    std::_Exit(1);
  }
}

// The module's very first initialiser: atexit handlers run in reverse order of registration, so
// the exit step runs after every static destructor of the module (at exit or unload).
__attribute__((constructor(101))) void registerMemTrackExitStep() { std::atexit(memTrackExitStep); }

// The first of the module's own initialisers after it fixes the switch.
// Only fixes the switch; the answer is read later.
__attribute__((constructor(102))) void fixAllocationSwitch() { (void)crt(); }

}  // namespace

bool useCrtMalloc() {
  std::string value;
  return mzProcessEnvValue("QT_MALLOC", value) && std::atoi(value.c_str()) != 1;
}

void* QuilMemAlloc(size_t size, unsigned) {
  if (crt()) return std::malloc(size ? size : 1);
  return mzMemTrackC::module().allocate(size);
}

void* QuilMemRealloc(void* block, size_t size) {
  if (crt()) return std::realloc(block, size ? size : 1);
  return mzMemTrackC::module().reallocate(block, size);
}

void QuilMemFree(void* block) {
  if (crt()) return std::free(block);
  mzMemTrackC::module().release(block);
}
