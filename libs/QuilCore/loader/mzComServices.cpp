#include "QuilCore/loader/mzComServices.h"

#include <new>

#include "QuilCadSystem/coreLoader.h"
#include "QuilCadSystem/mzGlobalCleanup.h"
#include "QuilCore/loader/mzComImpl.h"
#include "QuilCore/loader/mzComPtr.h"
#include "quilcore/mzILogService.h"

// The slots of the services without a built-in replacement, and the log slot.
constinit mzComServiceSlotT<mzILogService> mzLogServiceSlot{"getLogService", &loggerFallback};
constinit mzComServiceSlotT<mzIVariantService> mzVariantServiceSlot{"getVariantService"};
constinit mzComServiceSlotT<mzIVariantArrayService> mzVariantArrayServiceSlot{"getVariantArrayService"};
constinit mzComServiceSlotT<mzIBinaryService> mzBinaryServiceSlot{"getBinaryService"};
constinit mzComServiceSlotT<mzIDataStreamService> mzDataStreamServiceSlot{"getDataStreamService"};
constinit mzComServiceSlotT<mzIFileService> mzFileServiceSlot{"getFileService"};
constinit mzComServiceSlotT<mzITextStreamService> mzTextStreamServiceSlot{"getTextStreamService"};
constinit mzComServiceSlotT<mzIPathService> mzPathServiceSlot{"getPathService"};
constinit mzComServiceSlotT<mzIEnvService> mzEnvServiceSlot{"getEnvService"};

// Every slot that has looked up its getter, so that all of them can be emptied before the core
// loader frees the core library; their pointers would be stale afterwards.
class mzComServiceRegistryC {
 public:
  static void enlist(mzComServiceSlotBaseC* slot) {
    if (__atomic_load_n(&slot->listed_, __ATOMIC_ACQUIRE)) return;
    bool expected = false;
    if (!__atomic_compare_exchange_n(&slot->listed_, &expected, true, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE))
      return;
    mzComServiceSlotBaseC* head = __atomic_load_n(&head_, __ATOMIC_ACQUIRE);
    do {
      slot->next_ = head;
    } while (!__atomic_compare_exchange_n(&head_, &head, slot, true, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE));
    bool registered = false;
    if (__atomic_compare_exchange_n(&cleanupRegistered_, &registered, true, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE))
      mzRegisterGlobalCleanup(&close, closePriority);
  }

  static bool closed() { return __atomic_load_n(&closed_, __ATOMIC_ACQUIRE); }

 private:
  // Just before the core loader's unloading (-100000), after the engine release (-30000).
  static constexpr int32_t closePriority = -99999;

  static bool close() {
    __atomic_store_n(&closed_, true, __ATOMIC_RELEASE);
    for (mzComServiceSlotBaseC* slot = __atomic_load_n(&head_, __ATOMIC_ACQUIRE); slot; slot = slot->next_) {
      slot->service_.store(nullptr, std::memory_order_release);
      __atomic_store_n(&slot->getter_, nullptr, __ATOMIC_RELEASE);
    }
    return true;
  }

  static inline mzComServiceSlotBaseC* head_ = nullptr;
  static inline bool cleanupRegistered_ = false;
  static inline bool closed_ = false;
};

void* mzComServiceSlotBaseC::lookupGetter() {
  if (mzComServiceRegistryC::closed()) return nullptr;
  mzComServiceRegistryC::enlist(this);
  if (!getCoreProcAddress(exportName_, &getter_)) return nullptr;
  return __atomic_load_n(&getter_, __ATOMIC_ACQUIRE);
}

void* mzComServiceSlotBaseC::publish(void* service) {
  void* expected = nullptr;
  if (service_.compare_exchange_strong(expected, service, std::memory_order_acq_rel)) return service;
  return expected;
}

void mzComServiceSlotBaseC::reportMissing() {
  if (mzComServiceRegistryC::closed()) return;
  showMissingCoreExport(exportName_);
}

namespace {

// The log service used when the core library offers none: every operation does nothing.
class mzILogServiceFallback final : public mzComImplT<mzILogService> {
 public:
  unsigned registerChannel(mzLogChannelS*) override { return 0; }
  unsigned configureChannel(mzLogChannelS*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t, uint32_t, uint32_t, uint32_t) override {
    return 0;
  }
  unsigned channelEntry(mzLogChannelS*, int32_t, const char*, const char*, int32_t,
                        const mzComStringC&) override {
    return 0;
  }
  unsigned messageEntry(const char*, int32_t, const mzComStringC&) override { return 0; }
  unsigned traceEntry(const char*, int32_t, int32_t, const mzComStringC&) override { return 0; }
  unsigned exceptionEntry(const char*, int32_t) override { return 0; }
  unsigned setMode(int32_t) override { return 0; }
  // Leaves *tracing untouched: the caller's byte starts false.
  unsigned isTracing(uint8_t*) override { return 0; }
  unsigned releaseChannel(mzLogChannelS*) override { return 0; }
};

}  // namespace

// The built-in service lives in static storage and is never destroyed, so that it stays usable
// from every static destructor of the module and leaves nothing on the heap at unload.
mzILogService* loggerFallback() {
  alignas(mzILogServiceFallback) static unsigned char storage[sizeof(mzILogServiceFallback)];
  static mzILogServiceFallback* const fallback = [] {
    auto* created = new (storage) mzILogServiceFallback();
    created->addRef();  // never released
    return created;
  }();
  return fallback;
}
