#include "QuilCadSystem/mzGlobalCleanup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QuilCadSystem/mzAtomic.h"
#include "QuilCadSystem/mzCriticalSection.h"
#include "QuilCadSystem/mzModule.h"
#include "QuilCadSystem/mzRuntimeLog.h"

namespace {

using CleanupList = std::vector<mzGlobalCleanupEntry>;

// Zero-initialised statics: usable from any static initialiser of the module.
CleanupList* cleanupSlot = nullptr;
int32_t exitHookRegistered = 0;
// Registration, the run for one module and the final run exclude each other.
mzCriticalSectionC cleanupLock;

void runAtExit() { mzRunGlobalCleanupAll(); }

CleanupList* takeList() {
  CleanupList* list = cleanupSlot;
  cleanupSlot = nullptr;
  return list;
}

void runSorted(CleanupList& list) {
  std::stable_sort(
      list.begin(), list.end(),
      [](const mzGlobalCleanupEntry& a, const mzGlobalCleanupEntry& b) { return a.priority > b.priority; });
  // They run inside the module's unload or the process's exit, where an exception would end the
  // process: one that throws is logged as the module's fault and the ones after it still run.
  for (const auto& entry : list) {
    try {
      entry.callback();
    } catch (...) {
      mzRuntimeLogFault("a cleanup callback");
    }
  }
}

}  // namespace

void mzRegisterGlobalCleanup(mzGlobalCleanupCallback callback, int32_t priority) {
  // atexit from code inside a shared module runs when that module is unloaded (or at exit).
  if (mzAtomicCompareExchange(&exitHookRegistered, 0, 1)) std::atexit(runAtExit);
  mzCriticalSectionLockC guard(cleanupLock);
  CleanupList* list = takeList();
  if (!list) list = new CleanupList;
  list->push_back({priority, callback});
  cleanupSlot = list;
}

void mzRunGlobalCleanupAll() {
  CleanupList* list = nullptr;
  {
    mzCriticalSectionLockC guard(cleanupLock);
    list = takeList();
  }
  if (!list) return;
  runSorted(*list);
  delete list;
}

void mzRunGlobalCleanupFor(const void* address) {
  wchar_t target[2048];
  QuilCoreGetModuleFileName(address, target, 2048);
  CleanupList local;
  {
    mzCriticalSectionLockC guard(cleanupLock);
    CleanupList* list = takeList();
    if (!list) return;
    CleanupList remaining;
    for (const auto& entry : *list) {
      wchar_t name[2048];
      QuilCoreGetModuleFileName(reinterpret_cast<const void*>(entry.callback), name, 2048);
      (std::wcscmp(name, target) == 0 ? local : remaining).push_back(entry);
    }
    // An emptied list goes: the module's unload may be the last chance to free it (finding the
    // module's name can itself register a cleanup when the module map is made here first).
    if (remaining.empty()) {
      delete list;
    } else {
      *list = std::move(remaining);
      cleanupSlot = list;
    }
  }
  runSorted(local);
}
