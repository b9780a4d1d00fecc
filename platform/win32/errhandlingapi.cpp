#include "win32/errhandlingapi.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>

namespace {

std::atomic<_purecall_handler> purecallHandler{nullptr};

// The filters and handlers of this module leave the process-wide dispatcher when the module is
// unloaded (atexit in a module runs at its unload), also those it did not remove itself.
char moduleAnchor;
void forgetThisModule() {
  Dl_info info{};
  if (dladdr(&moduleAnchor, &info)) QuilSysForgetModule(info.dli_fbase);
}
__attribute__((constructor)) void registerModuleExit() { std::atexit(&forgetThisModule); }

}  // namespace

_purecall_handler _set_purecall_handler(_purecall_handler handler) {
  return purecallHandler.exchange(handler);
}

// The run-time library calls this for a pure virtual function. Each module that links the
// stand-in gets its own, so each module's handler sees its own pure calls.
extern "C" [[noreturn]] void __cxa_pure_virtual() {
  if (const _purecall_handler handler = purecallHandler.load()) handler();
  static const char message[] = "pure virtual method called\n";
  [[maybe_unused]] const ssize_t written = write(2, message, sizeof message - 1);
  std::terminate();
}

namespace win32 {
bool faultHandlersInstalled() { return QuilSysFaultHandlersInstalled(); }
}  // namespace win32
