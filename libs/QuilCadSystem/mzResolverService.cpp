// The client of the core's resolver service: the service pointer, resolved once and kept until
// the core library is unloaded.
#include <atomic>

#include "QuilCadSystem/coreLoader.h"
#include "QuilCadSystem/mzGlobalCleanup.h"
#include "QuilCadSystem/mzResolveText.h"
#include "quilcore/mzIResolverService.h"

namespace {

void* getResolverServiceExport = nullptr;
std::atomic<mzIResolverService*> resolverService{nullptr};
std::atomic<bool> forgetRegistered{false};

// Runs just before the core loader frees the core library: its service is gone with it.
bool forgetResolverService() {
  resolverService.store(nullptr, std::memory_order_release);
  __atomic_store_n(&getResolverServiceExport, nullptr, __ATOMIC_RELEASE);
  forgetRegistered.store(false, std::memory_order_release);
  return true;
}

}  // namespace

mzIResolverService* getResolverServiceInstance() {
  if (mzIResolverService* kept = resolverService.load(std::memory_order_acquire)) return kept;
  mzIResolverService* service = nullptr;
  if (getCoreProcAddress("getResolverService", &getResolverServiceExport)) {
    reinterpret_cast<mzGetResolverServiceF>(__atomic_load_n(&getResolverServiceExport, __ATOMIC_ACQUIRE))(&service);
  }
  if (!service) {
    showMissingCoreExport("getResolverService");
    return nullptr;
  }
  mzIResolverService* expected = nullptr;
  if (!resolverService.compare_exchange_strong(expected, service, std::memory_order_acq_rel)) return expected;
  if (!forgetRegistered.exchange(true, std::memory_order_acq_rel)) {
    mzRegisterGlobalCleanup(&forgetResolverService, coreLoaderC::cleanupPriority + 1);
  }
  return service;
}
