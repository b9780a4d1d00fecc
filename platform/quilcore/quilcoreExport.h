// Marks the exports of the core library stand-in (everything else in it is hidden).
#pragma once

#define QUILCORE_EXPORT extern "C" __attribute__((visibility("default")))
// Marks a class of the core library stand-in whose members are exports.
#define QUILCORE_CLASS __attribute__((visibility("default")))
