// Inside the core library stand-in: its user type "QVariant" of the variant service, a Qt value
// that travels through the core's variants as it is. Its functions are the core's, so a value made
// by one plug-in outlives that plug-in's unloading.
#pragma once

#include "quilcore/mzIVariantService.h"

// A QVariant in the value's storage: made as a copy (the invalid QVariant by default), copied
// and destroyed with Qt's own operations. It does not go to data streams: write and read answer 1.
const mzVariantUserTypeS& quilcoreQVariantType();
// Equality of two values of that type (QVariant's operator==).
bool quilcoreSameQVariant(const void* a, const void* b);
