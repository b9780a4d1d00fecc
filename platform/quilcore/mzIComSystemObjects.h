// Small system objects of the engine: shared memory and mutex managers (created with class id =
// interface id), the per-object stub and the monikers registered under "mzIComMoniker".
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzIComSharedMemoryMgr : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComSharedMemoryMgr"};
    return id;
  }
  [[nodiscard]] virtual unsigned sharedMemoryOp(uintptr_t value1, uintptr_t value2, uintptr_t value3,
                                                uintptr_t value4) = 0;
};

class mzIComMutexMgr : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComMutexMgr"};
    return id;
  }
  [[nodiscard]] virtual unsigned mutexOp(const mzIIDS& mutexId, uintptr_t value1, uintptr_t value2) = 0;
};

class mzIComObjectStub : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComObjectStub"};
    return id;
  }
  [[nodiscard]] virtual unsigned stubOp(uintptr_t value) = 0;
};

class mzIComMoniker : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComMoniker"};
    return id;
  }
  // Binds the moniker's object for the two values into out; 0 when this moniker knows it.
  [[nodiscard]] virtual unsigned bindObject(uintptr_t value1, uintptr_t value2, mzComPtrC& out) = 0;
};
