/*
 * Holds the process-wide link to the core library and looks up its services by export name.
 * hostBindCore fills the record under a lock and then publishes it through an atomic flag. Readers
 * take no lock: they get either the all-null record or the complete one.
 */
#include "hostCore.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "quilcore/mzIComEngineROT.h"

namespace {

std::mutex bindLock;
hostCoreS bound;
std::atomic<bool> isBound{false};

// The service of the getter export (the getters fill a pointer the core keeps); null without it.
template <class S>
S* serviceOf(void* library, const char* exportName) {
  using getterF = unsigned (*)(S**);
  const auto getter = reinterpret_cast<getterF>(dlsym(library, exportName));
  S* service = nullptr;
  if (!getter || getter(&service) != 0) return nullptr;
  return service;
}

}  // namespace

void hostBindCore(void* library, mzIComEngine* engine) {
  std::lock_guard<std::mutex> lock(bindLock);
  // A null library leaves the core unbound, so a later call can still bind it.
  if (isBound.load(std::memory_order_acquire) || !library) return;
  bound.library = library;
  bound.engine = engine;
  // This reference belongs to the record and is not given back here, so the engine pointer stays
  // valid for readers.
  if (engine) engine->addRef();
  bound.strings = serviceOf<mzIStringService>(library, "getStringService");
  bound.variants = serviceOf<mzIVariantService>(library, "getVariantService");
  bound.lists = serviceOf<mzIVariantArrayService>(library, "getVariantArrayService");
  // Set last, with release order: a reader whose acquire load sees true also sees the fields
  // written above.
  isBound.store(true, std::memory_order_release);
}

const hostCoreS& hostCore() {
  static const hostCoreS none;
  return isBound.load(std::memory_order_acquire) ? bound : none;
}

unsigned hostProcessEvents(uint32_t timeoutMs) {
  mzIComEngine* engine = hostCore().engine;
  return engine ? engine->processEvents(timeoutMs, 0, 0) : 1;
}

mzComPtrT<mzIDispatch> hostActiveDispatch(const char* name) {
  const mzComPtrT<mzIComEngineROT> table = hostQuery<mzIComEngineROT>(hostCore().engine);
  mzComPtrT<mzIUnknown> running;
  if (!table || table->getActiveObject(mzIIDS{name}, mzIDispatch::iid(), 0, running) != 0) return {};
  return hostQuery<mzIDispatch>(running.iface());
}
