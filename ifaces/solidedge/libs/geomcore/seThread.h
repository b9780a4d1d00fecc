// The calling thread of the Solid Edge link: COM for it, and its message pump.
#pragma once

#include <cstdint>

#include "QuilCadWin/comInitializer.h"

namespace selink {

// COM for the calling thread, initialised on first use (an ended thread is forgotten).
inline bool initComForThread() { return QuilCadWin::ensureThreadComInitialized(); }

// Dispatches every pending message of the calling thread's queue, never waiting; answers 0.
int32_t pumpMessages();

}  // namespace selink
