// Control interface of the core library stand-in's variant and variant-array services, for
// tests: the export quilcoreVariantControl answers a table of counters.
#pragma once

#include <cstdint>

struct quilcoreVariantControlS {
  // Operations called on either service since the library was loaded.
  int64_t (*calls)();
  // Variant and list handles created and not yet released.
  int32_t (*liveVariants)();
  int32_t (*liveArrays)();
};

// The export quilcoreVariantControl.
using quilcoreVariantControlF = const quilcoreVariantControlS* (*)();
