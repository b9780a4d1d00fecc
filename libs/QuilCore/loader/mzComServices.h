// Access to the core library's services: one lazily filled, module-wide slot per service,
// resolved by the service's getter export on first use and kept until the library is unloaded.
//
// A slot answers its service pointer (borrowed; never released by the base library), or null when
// the service is unavailable. When the getter export is missing (or fills nothing) the slot uses
// its built-in fallback if it has one (log: a service that does nothing; string: the built-in
// string service); without one it shows "Error Load Service:" followed by the export name in the
// fatal start-up message box and answers null. A null slot is resolved again at every later use,
// so the box is shown again. Callers of a service without fallback must test for null and end
// their operation with a status or an empty result.
//
// Any thread may call the accessors. Two threads that resolve at the same time may both call the
// getter; the slot keeps the first result stored, and both pointers stay valid.
//
// Once the core library has been unloaded (module cleanup), slots no longer hand out its services:
// the log and string slots answer their fallbacks, the others null without a message.
#pragma once

#include <atomic>

class mzILogService;
class mzIStringService;
class mzIVariantService;
class mzIVariantArrayService;
class mzIBinaryService;
class mzIDataStreamService;
class mzIFileService;
class mzITextStreamService;
class mzIPathService;
class mzIEnvService;

class mzComServiceSlotBaseC {
 public:
  constexpr explicit mzComServiceSlotBaseC(const char* exportName) : exportName_(exportName) {}
  mzComServiceSlotBaseC(const mzComServiceSlotBaseC&) = delete;
  mzComServiceSlotBaseC& operator=(const mzComServiceSlotBaseC&) = delete;

  // Name of the getter export, e.g. "getVariantService".
  const char* exportName() const { return exportName_; }

 protected:
  // The getter export's address, or null (missing export, core unloaded).
  void* lookupGetter();
  // Stores the pointer unless another thread stored one first; answers the stored one.
  void* publish(void* service);
  // Reports a missing service without fallback (message box), unless the core is unloaded.
  void reportMissing();
  std::atomic<void*> service_{nullptr};

 private:
  friend class mzComServiceRegistryC;

  const char* exportName_;
  void* getter_ = nullptr;
  mzComServiceSlotBaseC* next_ = nullptr;
  bool listed_ = false;
};

// The slot of one service interface I. Constant-initialised, so it may be used from static
// initialisers of any translation unit.
template <class I>
class mzComServiceSlotT : public mzComServiceSlotBaseC {
 public:
  // The getter export's type: fills *service and answers 0 on success.
  using getterT = unsigned (*)(I** service);
  // Creates the built-in replacement; called at most once per slot (twice on a race).
  using fallbackT = I* (*)();

  constexpr explicit mzComServiceSlotT(const char* exportName, fallbackT fallback = nullptr)
      : mzComServiceSlotBaseC(exportName), fallback_(fallback) {}

  // The service, resolving it first when the slot is still empty. One pointer test when resolved.
  I* get() {
    void* service = service_.load(std::memory_order_acquire);
    return service ? static_cast<I*>(service) : resolve();
  }

 private:
  I* resolve() {
    if (void* getter = lookupGetter()) {
      I* service = nullptr;
      reinterpret_cast<getterT>(getter)(&service);
      if (service) return static_cast<I*>(publish(service));
    }
    if (fallback_) {
      if (I* builtIn = fallbackFor()) return builtIn;
    }
    reportMissing();
    return nullptr;
  }

  // The fallback is created once and shared by every later use (also after the core is unloaded).
  I* fallbackFor() {
    I* instance = fallbackInstance_.load(std::memory_order_acquire);
    if (!instance) {
      I* created = fallback_();
      if (!created) return nullptr;
      instance = fallbackInstance_.compare_exchange_strong(instance, created, std::memory_order_acq_rel)
                     ? created
                     : instance;
    }
    return static_cast<I*>(publish(instance));
  }

  fallbackT fallback_;
  std::atomic<I*> fallbackInstance_{nullptr};
};

// The slots of the core services. mzStringServiceSlot is defined beside the built-in string
// service, as
//   constinit mzComServiceSlotT<mzIStringService> mzStringServiceSlot{"getStringService", &stringFallback};
extern mzComServiceSlotT<mzILogService> mzLogServiceSlot;
extern mzComServiceSlotT<mzIStringService> mzStringServiceSlot;
extern mzComServiceSlotT<mzIVariantService> mzVariantServiceSlot;
extern mzComServiceSlotT<mzIVariantArrayService> mzVariantArrayServiceSlot;
extern mzComServiceSlotT<mzIBinaryService> mzBinaryServiceSlot;
extern mzComServiceSlotT<mzIDataStreamService> mzDataStreamServiceSlot;
extern mzComServiceSlotT<mzIFileService> mzFileServiceSlot;
extern mzComServiceSlotT<mzITextStreamService> mzTextStreamServiceSlot;
extern mzComServiceSlotT<mzIPathService> mzPathServiceSlot;
extern mzComServiceSlotT<mzIEnvService> mzEnvServiceSlot;

// Accessors: the service, or null when it is unavailable (never null for log and string).
inline mzILogService* getLogServiceInstance() { return mzLogServiceSlot.get(); }
inline mzIStringService* getStringServiceInstance() { return mzStringServiceSlot.get(); }
inline mzIVariantService* getVariantServiceInstance() { return mzVariantServiceSlot.get(); }
inline mzIVariantArrayService* getVariantArrayServiceInstance() { return mzVariantArrayServiceSlot.get(); }
inline mzIBinaryService* getBinaryServiceInstance() { return mzBinaryServiceSlot.get(); }
inline mzIDataStreamService* getDataStreamServiceInstance() { return mzDataStreamServiceSlot.get(); }
inline mzIFileService* getFileServiceInstance() { return mzFileServiceSlot.get(); }
inline mzITextStreamService* getTextStreamServiceInstance() { return mzTextStreamServiceSlot.get(); }
inline mzIPathService* getPathServiceInstance() { return mzPathServiceSlot.get(); }
inline mzIEnvService* getEnvServiceInstance() { return mzEnvServiceSlot.get(); }

// The built-in log service that does nothing (mzILogServiceFallback); created once, never released.
mzILogService* loggerFallback();
