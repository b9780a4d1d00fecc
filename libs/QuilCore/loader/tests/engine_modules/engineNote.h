// Lets a sample module write a line into the core library stand-in's journal, so that the host
// and the tests see what the module did and in which order.
#pragma once

#include "QuilCadSystem/coreLoader.h"
#include "quilcore/quilcoreEngineControl.h"

inline void engineNote(const char* text) {
  static void* slot = nullptr;
  if (!getCoreProcAddress("quilcoreEngineControl", &slot)) return;
  reinterpret_cast<quilcoreEngineControlF>(slot)()->note(text);
}
