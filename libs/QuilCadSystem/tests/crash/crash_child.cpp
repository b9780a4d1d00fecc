// crash_child <module> <null|divide|pure|caught>: loads the module and has it fault. Before the
// fault it prints "fault <address> <code bytes>" of the faulting instruction. "caught" installs
// the program's own SIGSEGV handler before loading the module, recovers from two null writes
// and exits with 0 after printing "recovered 2".
// crash_child <first module> <module> <null|divide>: loads the first module, then the second,
// unloads the first (exit 6 when it stays loaded) and has the second fault.
#include <dlfcn.h>
#include <setjmp.h>
#include <signal.h>

#include <cstdio>
#include <cstring>

namespace {

sigjmp_buf recovery;

void recover(int) { siglongjmp(recovery, 1); }

}  // namespace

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
  const char* kind = caught ? "null" : argv[2];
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
  if (!caught) {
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
