// Marks the exports of the core library stand-in (everything else in it is hidden).
#pragma once

#define QUILCORE_EXPORT extern "C" __attribute__((visibility("default")))
