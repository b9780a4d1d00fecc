// The report library's start at load and its end at unload. The hooks go into the C library's
// exit list of this library, so its unload (or the process end) runs them in the reverse order of
// registration: the resource tree goes first, then the library's cleanup callbacks run, and the
// preview generator of file items goes last.
#include <cstdlib>

#include "QuilCadSystem/mzGlobalCleanup.h"
#include "items/PreviewGeneratorManagerC.h"
#include "quilcore/PTranslateManager.h"
#include "quilcore/mzIResourceRegistry.h"

// Qt's registration of a compiled resource tree (what rcc's generated sources call).
bool qRegisterResourceData(int, const unsigned char*, const unsigned char*, const unsigned char*);
bool qUnregisterResourceData(int, const unsigned char*, const unsigned char*, const unsigned char*);

// The forms, icons and translation catalogues of the library (generated at build time).
extern const mzComResourceTableS reportkitResources;

namespace {

constexpr int resourceFormat = 1;

// Runs the cleanup callbacks registered for this library: this function lies inside it.
void runOwnCleanups() { mzRunGlobalCleanupFor(reinterpret_cast<const void*>(&runOwnCleanups)); }

void unregisterResources() {
  qUnregisterResourceData(resourceFormat, reportkitResources.tree, reportkitResources.names,
                          reportkitResources.data);
}

int startReportkit() {
  (void)std::atexit(&PreviewGeneratorManagerC::releaseInstance);
  (void)std::atexit(&runOwnCleanups);
  qRegisterResourceData(resourceFormat, reportkitResources.tree, reportkitResources.names,
                        reportkitResources.data);
  PTranslateManager::instance().registerModule("reportkit");
  (void)std::atexit(&unregisterResources);
  return 0;
}

const int reportkitStarted = startReportkit();

}  // namespace
