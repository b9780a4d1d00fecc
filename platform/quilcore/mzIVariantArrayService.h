// The core library's variant array service: lists of variants behind opaque handles (client:
// mzComVariantArrayC). Elements are copies: reading an element gives a new variant handle, which
// the caller releases through the variant service; writing and appending copy the variant.
// Every operation answers an unsigned status, 0 for success; out-parameters are untouched on
// failure; null handles and indices outside [0, count) answer 1. Operations named reserved... are
// not used by the system; the stand-in answers 1 for them.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"
#include "quilcore/mzIVariantService.h"

// A variant array handle: owned by exactly one client object, released through the service.
using mzVariantArrayH = struct mzVariantArrayS*;

class mzIVariantArrayService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIVariantArrayService"};
    return id;
  }

  [[nodiscard]] virtual unsigned createEmpty(mzVariantArrayH* out) = 0;
  [[nodiscard]] virtual unsigned copy(mzVariantArrayH source, mzVariantArrayH* out) = 0;
  // Frees the list and sets *h to null.
  [[nodiscard]] virtual unsigned releaseArray(mzVariantArrayH* h) = 0;
  // The target's elements become copies of the source's.
  [[nodiscard]] virtual unsigned assign(mzVariantArrayH target, mzVariantArrayH source) = 0;
  // New elements are empty variants; a negative count answers 1.
  [[nodiscard]] virtual unsigned resize(mzVariantArrayH h, int32_t count) = 0;
  [[nodiscard]] virtual unsigned readElement(mzVariantArrayH h, int32_t index, mzVariantH* out) = 0;
  [[nodiscard]] virtual unsigned writeElement(mzVariantArrayH h, int32_t index, mzVariantH value) = 0;
  [[nodiscard]] virtual unsigned count(mzVariantArrayH h, int32_t* out) = 0;
  [[nodiscard]] virtual unsigned append(mzVariantArrayH h, mzVariantH value) = 0;
  [[nodiscard]] virtual unsigned reservedList1(mzVariantArrayH h, uint32_t value) = 0;
  [[nodiscard]] virtual unsigned reserved11() = 0;
  [[nodiscard]] virtual unsigned reserved12() = 0;
  [[nodiscard]] virtual unsigned reserved13() = 0;
  [[nodiscard]] virtual unsigned reservedNewArray(mzVariantArrayH h, uint32_t a, uint32_t b,
                                                  mzVariantArrayH* out) = 0;
  [[nodiscard]] virtual unsigned reservedHandle(mzVariantArrayH h) = 0;
  [[nodiscard]] virtual unsigned reservedList2(mzVariantArrayH h, uint32_t a, uint32_t b) = 0;
  [[nodiscard]] virtual unsigned removeAt(mzVariantArrayH h, int32_t index) = 0;
};

// The export getVariantArrayService: fills *service (not counted; lives as long as the core).
using mzGetVariantArrayServiceF = unsigned (*)(mzIVariantArrayService** service);
