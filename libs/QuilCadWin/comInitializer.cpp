#include "QuilCadWin/comInitializer.h"

#include "QuilCadSystem/mzModuleWide.h"

namespace QuilCadWin {

comInitializerC::comInitializerC() : result_(CoInitialize(nullptr)) {}

comInitializerC::~comInitializerC() {
  if (result_ == S_OK || result_ == S_FALSE) CoUninitialize();
}

threadComRegistryC::~threadComRegistryC() {
  for (auto& [thread, result] : results_) delete result;
}

void threadComRegistryC::ensureCurrentThread() {
  const DWORD id = GetCurrentThreadId();
  mzCriticalSectionLockC guard(lock_);
  auto known = threads_.find(id);
  // An entry under this identifier whose thread has ended belongs to an earlier thread that got
  // the same identifier: this thread has not been initialised yet.
  if (known != threads_.end() && known->second.isRunning()) return;
  for (auto it = threads_.begin(); it != threads_.end();) {
    if (it->second.isRunning()) {
      ++it;
      continue;
    }
    auto result = results_.find(it->first);
    if (result != results_.end()) {
      delete result->second;
      results_.erase(result);
    }
    it = threads_.erase(it);
  }
  results_[id] = new HRESULT(CoInitialize(nullptr));
  threads_[id] = mzThreadIdC();
}

size_t threadComRegistryC::entries() {
  mzCriticalSectionLockC guard(lock_);
  return threads_.size();
}

bool ensureThreadComInitialized() {
  mzModuleWideT<threadComRegistryC, -1000>::instance()->ensureCurrentThread();
  return true;
}

}  // namespace QuilCadWin
