// Offered by objects that must be called on one thread: the system marshaller asks it for the
// thread that owns the object.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzIThreadAffinity : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIThreadAffinity"};
    return id;
  }
  // The owning thread's id (low 32 bits), or 0 when the object may be called on any thread.
  [[nodiscard]] virtual unsigned getStickyThreadId(int64_t* threadId) = 0;
};
