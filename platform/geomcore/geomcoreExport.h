// Marks the exports of the geometry library stand-in (everything else in it is hidden).
#pragma once

// A function of the stand-in that its callers link.
#define QUILGEOMCORE_API __attribute__((visibility("default")))
// A class of the stand-in whose members are exports.
#define QUILGEOMCORE_CLASS __attribute__((visibility("default")))
// A member of such a class that only the stand-in itself calls: not exported.
#define QUILGEOMCORE_INTERNAL __attribute__((visibility("hidden")))
