// crash_child <module> <null|divide|pure|caught>: loads the module and has it fault. Before the
// fault it prints "fault <address> <code bytes>" of the faulting instruction. "caught" installs
// the program's own SIGSEGV handler before loading the module, recovers from two null writes
// and exits with 0 after printing "recovered 2".
// crash_child <first module> <module> <null|divide>: loads the first module, then the second,
// unloads the first (exit 6 when it stays loaded) and has the second fault.
// A kind "thread-<kind>" faults on a new thread, one that has never touched the module's
// thread-local storage. From just before the fault on, every heap call of the process (the
// program's malloc family stands in front of the C library's, where no sanitizer has its own)
// writes "heap call in the fault handler" to standard output: the handler must make none.
#include <dlfcn.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

sigjmp_buf recovery;

void recover(int) { siglongjmp(recovery, 1); }

std::atomic<bool> watchingHeap{false};

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUIL_CRASH_CHILD_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUIL_CRASH_CHILD_SANITIZED 1
#endif

[[maybe_unused]] void noteHeapCall() {
  if (!watchingHeap.load(std::memory_order_relaxed)) return;
  static constexpr char text[] = "heap call in the fault handler\n";
  (void)!write(1, text, sizeof text - 1);
}

void (*runInThread)(const char*) = nullptr;
const char* threadKind = nullptr;

void* faultOnThread(void*) {
  watchingHeap.store(true);
  runInThread(threadKind);
  return nullptr;
}

}  // namespace

#ifndef QUIL_CRASH_CHILD_SANITIZED
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
  noteHeapCall();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  noteHeapCall();
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  noteHeapCall();
  return __libc_realloc(block, size);
}
void free(void* block) {
  if (block) noteHeapCall();
  __libc_free(block);
}
}
#endif

int main(int argc, char** argv) {
  void* unloadedFirst = nullptr;
  const char* firstPath = nullptr;
  if (argc == 4) {
    firstPath = argv[1];
    unloadedFirst = dlopen(firstPath, RTLD_NOW | RTLD_LOCAL);
    if (!unloadedFirst) {
      std::fprintf(stderr, "%s\n", dlerror());
      return 3;
    }
    ++argv;
    --argc;
  }
  if (argc != 3) return 2;
  const bool caught = std::strcmp(argv[2], "caught") == 0;
  const bool onThread = std::strncmp(argv[2], "thread-", 7) == 0;
  const char* kind = caught ? "null" : onThread ? argv[2] + 7 : argv[2];
  if (caught) {
    struct sigaction action {};
    action.sa_handler = &recover;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER;
    sigaction(SIGSEGV, &action, nullptr);
  }
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 3;
  }
  auto faultAddress = reinterpret_cast<const void* (*)(const char*)>(dlsym(module, "quilCrashFaultAddress"));
  auto run = reinterpret_cast<void (*)(const char*)>(dlsym(module, "quilCrashRun"));
  if (!faultAddress || !run) return 4;
  if (unloadedFirst) {
    dlclose(unloadedFirst);
    if (dlopen(firstPath, RTLD_NOW | RTLD_NOLOAD)) return 6;
  }
  if (const auto* address = static_cast<const unsigned char*>(faultAddress(kind))) {
    std::printf("fault %p ", static_cast<const void*>(address));
    for (int i = 0; i < 8; ++i) std::printf("%02x", address[i]);
    std::printf("\n");
  }
  std::fflush(stdout);
  if (onThread) {
    runInThread = run;
    threadKind = kind;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &faultOnThread, nullptr) != 0) return 7;
    pthread_join(thread, nullptr);
    return 5;
  }
  if (!caught) {
    // The pure call ends in the C++ runtime's abort, which is not the handler's to answer for.
    watchingHeap.store(std::strcmp(kind, "pure") != 0);
    run(kind);
    return 5;
  }
  int recovered = 0;
  for (int i = 0; i < 2; ++i) {
    if (sigsetjmp(recovery, 1) == 0) {
      run(kind);
    } else {
      ++recovered;
    }
  }
  std::printf("recovered %d\n", recovered);
  return 0;
}
