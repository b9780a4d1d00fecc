// How the store holds variants: every variant node keeps its own variant handle, which it copies,
// compares, describes (for writing) and releases through this seam. The seam is the only place
// that knows which variant service the handles belong to.
#pragma once

#include <cstdint>
#include <string>

#include "QuilMetaApi/IMetaTreeApi.h"

namespace metastore {

// The value of a variant as the text format carries it.
struct metaVariantValueS {
  enum kindE : uint8_t { empty, integer, real, text, other };
  kindE kind = empty;
  int32_t integerValue = 0;
  double realValue = 0.0;
  std::string textValue;
};

class metaVariantSeamC {
 public:
  virtual ~metaVariantSeamC() = default;
  // A new handle holding a copy; null when the handle is not a variant of the service.
  virtual metaVariantT copy(metaVariantT variant) = 0;
  virtual void release(metaVariantT variant) = 0;
  virtual bool equal(metaVariantT a, metaVariantT b) = 0;
  // other: a kind the text format cannot carry (written as an empty variant).
  virtual metaVariantValueS describe(metaVariantT variant) = 0;
  // A new handle holding the value; null on failure.
  virtual metaVariantT create(const metaVariantValueS& value) = 0;
};

// The seam the store uses. Any thread.
metaVariantSeamC& metaVariantSeam();

}  // namespace metastore
