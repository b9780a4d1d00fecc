// Module-wide objects created on first use: one instance per program or library that holds the
// base library, created by exactly one thread, destroyed by a cleanup callback at unload.
#pragma once

#include <cstdint>
#include <new>

#include "QuilCadSystem/mzAtomic.h"
#include "QuilCadSystem/mzGlobalCleanup.h"
#include "win32/winbase.h"

// T is default-constructible. State word: 0 absent, 1 being created, 2 ready, 3 being destroyed.
template <class T, int32_t CleanupPriority>
class mzModuleWideT {
 public:
  // The object, created on the first call. Threads that find it being created wait in steps of
  // 50 ms; the creating thread does not wait. A constructor that throws leaves the state absent
  // again and the exception passes to the caller, so a later call tries again.
  static T* instance() {
    while (__atomic_load_n(&state_, __ATOMIC_ACQUIRE) != 2) {
      if (mzAtomicCompareExchange(&state_, 0, 1)) {
        T* created = nullptr;
        try {
          created = new T();
        } catch (...) {
          __atomic_store_n(&state_, 0, __ATOMIC_RELEASE);
          throw;
        }
        __atomic_store_n(&object_, created, __ATOMIC_RELEASE);
        mzRegisterGlobalCleanup(&destroy, CleanupPriority);
        mzAtomicCompareExchange(&state_, 1, 2);
        break;
      }
      Sleep(50);
    }
    return __atomic_load_n(&object_, __ATOMIC_ACQUIRE);
  }

  // The object when it exists, else null; never creates.
  static T* existing() {
    return __atomic_load_n(&state_, __ATOMIC_ACQUIRE) == 2 ? __atomic_load_n(&object_, __ATOMIC_ACQUIRE)
                                                           : nullptr;
  }

 private:
  // The cleanup callback: destroys the object; a later instance() creates a new one.
  static bool destroy() {
    if (!mzAtomicCompareExchange(&state_, 2, 3)) return false;
    T* object = __atomic_exchange_n(&object_, nullptr, __ATOMIC_ACQ_REL);
    delete object;
    return mzAtomicCompareExchange(&state_, 3, 0);
  }

  static inline int32_t state_ = 0;
  static inline T* object_ = nullptr;
};
