// How the store holds variants: every variant node keeps its own variant handle of the core
// library's variant service, which it copies, compares, describes (for writing) and releases
// through this seam. The seam is the only place that talks to the variant service.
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
  // A new handle holding a copy; null when the service refuses. Handles must be the service's
  // (the service checks only for null).
  virtual metaVariantT copy(metaVariantT variant) = 0;
  virtual void release(metaVariantT variant) = 0;
  virtual bool equal(metaVariantT a, metaVariantT b) = 0;
  // other: a kind the text format cannot carry (written as an empty variant). A bool comes as
  // the integer 0 or 1.
  virtual metaVariantValueS describe(metaVariantT variant) = 0;
  // A new handle holding the value; null on failure.
  virtual metaVariantT create(const metaVariantValueS& value) = 0;
};

// The seam the store uses. Any thread.
metaVariantSeamC& metaVariantSeam();

}  // namespace metastore
