// The core library's resolver service: installation variables resolved by the core, with the
// same reference forms, sources, source bits and rules as the base library's own resolver
// (QuilCadSystem/mzEnv.h). The core keeps its own explicit values and reads the start.env found
// by climbing from its own folder. Any thread may call it; the service locks for itself.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzComStringC;

class mzIResolverService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIResolverService"};
    return id;
  }

  // output receives input with its references resolved from the sources whose bits are set.
  // Both are strings of the core's string service. 0 on success.
  [[nodiscard]] virtual unsigned resolve(const mzComStringC& input, mzComStringC& output,
                                         uint32_t sources) = 0;
  // Not called by the system; the stand-in answers 1.
  [[nodiscard]] virtual unsigned reserved1(uintptr_t a0, uintptr_t a1) = 0;
  [[nodiscard]] virtual unsigned reserved2(uintptr_t a0, uintptr_t a1) = 0;
};

// The export getResolverService: fills *service (not counted for the caller; the service lives as
// long as the core library). Answers 0 on success.
using mzGetResolverServiceF = unsigned (*)(mzIResolverService** service);
