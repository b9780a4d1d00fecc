// The calling thread's id, cached in static thread-local storage (initial-exec: reading it never
// allocates, so the crash handler may ask for it in signal context). It lives in quilwin32sys.so,
// which every module of the process shares: a module loaded later would need a static
// thread-local block of its own, and the C library keeps only a little room for those. A fork's
// child thread has an id of its own: the generation makes it ask the kernel again.

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "win32/objbase.h"

namespace {

struct cachedThreadIdS {
  uint32_t generation;
  DWORD id;
};
__attribute__((tls_model("initial-exec"))) thread_local cachedThreadIdS cachedThreadId{0, 0};
std::atomic<uint32_t> forkGeneration{1};
void countFork() { forkGeneration.fetch_add(1, std::memory_order_relaxed); }
[[maybe_unused]] const int forkHandlerRegistered = pthread_atfork(nullptr, nullptr, countFork);

}  // namespace

QUILWIN32_SYS_API DWORD QuilWin32CachedThreadId() {
  const uint32_t generation = forkGeneration.load(std::memory_order_relaxed);
  if (cachedThreadId.generation != generation)
    cachedThreadId = {generation, static_cast<DWORD>(syscall(SYS_gettid))};
  return cachedThreadId.id;
}
