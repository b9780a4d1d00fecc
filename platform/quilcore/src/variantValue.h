// Values of the stand-in's variant and variant-array services (shared by both).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "enginePtr.h"
#include "quilcore/mzIVariantArrayService.h"
#include "quilcore/mzIVariantService.h"

struct quilcoreVariantValueS {
  int32_t kind = mzVariantEmpty;
  int32_t integer = 0;
  double number = 0.0;
  bool truth = false;
  std::u16string text;
  quilcore::refT<mzIUnknown> object;
  std::vector<quilcoreVariantValueS> items;
  std::array<double, 16> native{};
};

struct mzVariantS {
  quilcoreVariantValueS value;
};

struct mzVariantArrayS {
  std::vector<quilcoreVariantValueS> items;
};

// Service call and handle counters of the control interface.
void quilcoreCountVariantCall();
void quilcoreCountArrayHandle(int delta);

mzVariantH quilcoreNewVariant(quilcoreVariantValueS value);
void quilcoreDeleteVariant(mzVariantH handle);
