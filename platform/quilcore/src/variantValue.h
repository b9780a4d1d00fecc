// Values of the stand-in's variant and variant-array services (shared by both).
#pragma once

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
  std::vector<double> native;  // 16 values (row by row) for the native kind, else empty

  // Back to the empty value; text and lists keep their room for the next value.
  void reset() {
    kind = mzVariantEmpty;
    integer = 0;
    number = 0.0;
    truth = false;
    text.clear();
    object.reset();
    items.clear();
    native.clear();
  }
};

struct mzVariantS {
  quilcoreVariantValueS value;
};

struct mzVariantArrayS {
  std::vector<quilcoreVariantValueS> items;
};

// Counts a call of either service for the control interface.
void quilcoreCountVariantCall();

// Handles of both services, checked: a released, never issued or foreign handle gives null / false.
mzVariantH quilcoreNewVariant(quilcoreVariantValueS&& value);
mzVariantH quilcoreNewVariant(const quilcoreVariantValueS& value);
bool quilcoreDeleteVariant(mzVariantH handle);
quilcoreVariantValueS* quilcoreVariantOf(mzVariantH handle);

class mzComVariantC;
class mzComVariantArrayC;
// The value behind the handle held by a client's mzComVariantC (its only field; the stand-in does
// not link the client); null for a null client or a bad handle.
inline quilcoreVariantValueS* quilcoreClientVariant(const mzComVariantC* variant) {
  return variant ? quilcoreVariantOf(*reinterpret_cast<const mzVariantH*>(variant)) : nullptr;
}
mzVariantArrayH quilcoreNewArray(std::vector<quilcoreVariantValueS> items);
bool quilcoreDeleteArray(mzVariantArrayH handle);
std::vector<quilcoreVariantValueS>* quilcoreArrayItemsOf(mzVariantArrayH handle);
// The list behind the handle held by a client's mzComVariantArrayC (its only field); null for a
// null client or a bad handle.
inline std::vector<quilcoreVariantValueS>* quilcoreClientArrayItems(const mzComVariantArrayC* array) {
  return array ? quilcoreArrayItemsOf(*reinterpret_cast<const mzVariantArrayH*>(array)) : nullptr;
}
