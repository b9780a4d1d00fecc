#include "QuilCadSystem/mzRuntimeLog.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>

#include "win32/dbghelp.h"

namespace {

// Constant-initialised, so an entry made during static initialisation finds it null, not unset.
constinit std::atomic<mzRuntimeLogMessageF> messageHook{nullptr};
constinit std::atomic<mzRuntimeLogFaultF> faultHook{nullptr};

// The base name of this module's file. Found without the module map, which a fault during the
// unload must not make again: its cleanup would never run.
std::string moduleBaseName() {
  char path[4096];
  const DWORD64 base = SymGetModuleBase64(GetCurrentProcess(), reinterpret_cast<uintptr_t>(&moduleBaseName));
  if (base == 0 || GetModuleFileNameA(reinterpret_cast<HMODULE>(base), path, sizeof path) == 0) return "?";
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

std::string describeCurrentException() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return "no exception is being handled";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "an exception of unknown type";
}

}  // namespace

void mzRuntimeLogSetMessageHook(mzRuntimeLogMessageF hook) {
  messageHook.store(hook, std::memory_order_release);
}

void mzRuntimeLogMessage(const char* file, int32_t line, const char* text) {
  if (const mzRuntimeLogMessageF hook = messageHook.load(std::memory_order_acquire)) hook(file, line, text);
}

void mzRuntimeLogSetFaultHook(mzRuntimeLogFaultF hook) { faultHook.store(hook, std::memory_order_release); }

std::string mzRuntimeFaultText(const char* what) {
  return moduleBaseName() + ": " + what + " failed with an exception: " + describeCurrentException();
}

void mzRuntimeLogFault(const char* what, mzSourceLocation where) noexcept {
  // Logging a fault must not raise another one out of the handler that stopped the first.
  try {
    if (const mzRuntimeLogFaultF hook = faultHook.load(std::memory_order_acquire)) {
      hook(where, what);
      return;
    }
    std::fprintf(stderr, "%s\n", mzRuntimeFaultText(what).c_str());
  } catch (...) {
    std::fprintf(stderr, "%s failed with an exception, which could not be logged\n", what);
  }
}
