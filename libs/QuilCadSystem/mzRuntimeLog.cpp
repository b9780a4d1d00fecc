#include "QuilCadSystem/mzRuntimeLog.h"

#include <atomic>

namespace {

// Constant-initialised, so an entry made during static initialisation finds it null, not unset.
constinit std::atomic<mzRuntimeLogMessageF> messageHook{nullptr};

}  // namespace

void mzRuntimeLogSetMessageHook(mzRuntimeLogMessageF hook) {
  messageHook.store(hook, std::memory_order_release);
}

void mzRuntimeLogMessage(const char* file, int32_t line, const char* text) {
  if (const mzRuntimeLogMessageF hook = messageHook.load(std::memory_order_acquire)) hook(file, line, text);
}
