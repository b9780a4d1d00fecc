#include "win32/errhandlingapi.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>

namespace {

constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr int maxHandlers = 32;
constexpr size_t altStackSize = 256 * 1024;

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> topLevelFilter{nullptr};
// The vectored handlers in call order; changed under listLock, read without it by the dispatcher.
std::atomic<PVECTORED_EXCEPTION_HANDLER> handlers[maxHandlers];
// Handles are the addresses of these cells; a cell keeps its handler's place across removals.
struct HandlerCell {
  PVECTORED_EXCEPTION_HANDLER handler = nullptr;
  bool used = false;
};
HandlerCell cells[maxHandlers];
int cellOrder[maxHandlers];
int cellCount = 0;
pthread_mutex_t listLock = PTHREAD_MUTEX_INITIALIZER;

bool installed = false;
struct sigaction previous[NSIG];

DWORD exceptionCode(int signal, const siginfo_t* info) {
  switch (signal) {
    case SIGSEGV:
      return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS:
      return info->si_code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGILL:
      return info->si_code == ILL_PRVOPC ? EXCEPTION_PRIV_INSTRUCTION : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
      switch (info->si_code) {
        case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTSUB: return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        default: return EXCEPTION_FLT_INVALID_OPERATION;
      }
  }
  return 0;
}

// Hands the signal to the disposition that was in place before ours.
void passOn(int signal, siginfo_t* info, void* raw) {
  const struct sigaction& before = previous[signal];
  if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
    before.sa_sigaction(signal, info, raw);
    return;
  }
  if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signal);
    return;
  }
  // Default (a fault cannot be ignored): restore it. A fault repeats when the interrupted
  // instruction runs again; a sent signal is raised again and arrives once this handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  if (info->si_code <= 0) raise(signal);
}

void onFault(int signal, siginfo_t* info, void* raw) {
  const int savedErrno = errno;
  auto* interrupted = static_cast<ucontext_t*>(raw);
  greg_t* registers = interrupted->uc_mcontext.gregs;

  EXCEPTION_RECORD record{};
  record.ExceptionCode = exceptionCode(signal, info);
  record.ExceptionAddress = reinterpret_cast<PVOID>(registers[REG_RIP]);
  if (signal == SIGSEGV) {
    const bool write = (registers[REG_ERR] & 2) != 0;
    const bool execute = info->si_addr == record.ExceptionAddress;
    record.NumberParameters = 2;
    record.ExceptionInformation[0] = execute ? 8 : write ? 1 : 0;
    record.ExceptionInformation[1] = reinterpret_cast<uintptr_t>(info->si_addr);
  }
  CONTEXT context{};
  context.Rip = static_cast<DWORD64>(registers[REG_RIP]);
  context.Rsp = static_cast<DWORD64>(registers[REG_RSP]);
  context.Rbp = static_cast<DWORD64>(registers[REG_RBP]);
  EXCEPTION_POINTERS pointers{&record, &context};

  auto resume = [&] {
    registers[REG_RIP] = static_cast<greg_t>(context.Rip);
    registers[REG_RSP] = static_cast<greg_t>(context.Rsp);
    registers[REG_RBP] = static_cast<greg_t>(context.Rbp);
    errno = savedErrno;
  };
  for (auto& slot : handlers) {
    const PVECTORED_EXCEPTION_HANDLER handler = slot.load(std::memory_order_acquire);
    if (!handler) break;
    if (handler(&pointers) == EXCEPTION_CONTINUE_EXECUTION) return resume();
  }
  if (const LPTOP_LEVEL_EXCEPTION_FILTER filter = topLevelFilter.load(std::memory_order_acquire)) {
    if (filter(&pointers) == EXCEPTION_CONTINUE_EXECUTION) return resume();
  }
  errno = savedErrno;
  passOn(signal, info, raw);
}

// An alternate stack for the installing thread, so that a stack overflow can still be reported.
void ensureAltStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0) return;
  // Keep an alternate stack that is already big enough; a smaller one (a sanitizer's runtime
  // installs one of a few pages) cannot hold the walk and symbol lookups of the crash log.
  if (!(current.ss_flags & SS_DISABLE) && current.ss_size >= altStackSize) return;
  if (current.ss_flags & SS_ONSTACK) return;
  void* memory = mmap(nullptr, altStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = altStackSize;
  if (sigaltstack(&stack, nullptr) != 0) munmap(memory, altStackSize);
}

// Installs or removes the signal handlers to match whether anything wants them. Under listLock.
void updateSignalHandlers() {
  const bool wanted = topLevelFilter.load() != nullptr || handlers[0].load() != nullptr;
  if (wanted == installed) return;
  if (wanted) {
    ensureAltStack();
    struct sigaction action {};
    action.sa_sigaction = &onFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : faultSignals) sigaction(signal, &action, &previous[signal]);
  } else {
    // Put the earlier dispositions back where ours is still the one in place.
    for (const int signal : faultSignals) {
      struct sigaction current {};
      sigaction(signal, nullptr, &current);
      if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == &onFault) sigaction(signal, &previous[signal], nullptr);
    }
  }
  installed = wanted;
}

// Rebuilds the dispatcher's list from the cells in their order. Under listLock.
void publishHandlers() {
  int k = 0;
  for (int i = 0; i < cellCount; ++i) {
    const HandlerCell& cell = cells[cellOrder[i]];
    if (cell.used) handlers[k++].store(cell.handler, std::memory_order_release);
  }
  for (; k < maxHandlers; ++k) handlers[k].store(nullptr, std::memory_order_release);
}

std::atomic<_purecall_handler> purecallHandler{nullptr};

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  pthread_mutex_lock(&listLock);
  const LPTOP_LEVEL_EXCEPTION_FILTER before = topLevelFilter.exchange(filter);
  updateSignalHandlers();
  pthread_mutex_unlock(&listLock);
  return before;
}

PVOID AddVectoredExceptionHandler(ULONG first, PVECTORED_EXCEPTION_HANDLER handler) {
  if (!handler) return nullptr;
  pthread_mutex_lock(&listLock);
  int free = -1;
  for (int i = 0; i < maxHandlers && free < 0; ++i)
    if (!cells[i].used) free = i;
  PVOID handle = nullptr;
  if (free >= 0) {
    // Drop the order entry of a removed cell that is reused.
    int k = 0;
    for (int i = 0; i < cellCount; ++i)
      if (cellOrder[i] != free) cellOrder[k++] = cellOrder[i];
    cellCount = k;
    cells[free] = {handler, true};
    if (first) {
      std::memmove(&cellOrder[1], &cellOrder[0], sizeof(int) * static_cast<size_t>(cellCount));
      cellOrder[0] = free;
    } else {
      cellOrder[cellCount] = free;
    }
    ++cellCount;
    publishHandlers();
    updateSignalHandlers();
    handle = &cells[free];
  }
  pthread_mutex_unlock(&listLock);
  return handle;
}

ULONG RemoveVectoredExceptionHandler(PVOID handle) {
  pthread_mutex_lock(&listLock);
  ULONG removed = 0;
  for (auto& cell : cells) {
    if (&cell == handle && cell.used) {
      cell = {};
      removed = 1;
    }
  }
  if (removed) {
    publishHandlers();
    updateSignalHandlers();
  }
  pthread_mutex_unlock(&listLock);
  return removed;
}

_purecall_handler _set_purecall_handler(_purecall_handler handler) { return purecallHandler.exchange(handler); }

// The run-time library calls this for a pure virtual function. Each module that links the
// stand-in gets its own, so each module's handler sees its own pure calls.
extern "C" [[noreturn]] void __cxa_pure_virtual() {
  if (const _purecall_handler handler = purecallHandler.load()) handler();
  static const char message[] = "pure virtual method called\n";
  [[maybe_unused]] const ssize_t written = write(2, message, sizeof message - 1);
  std::terminate();
}

namespace win32 {
bool faultHandlersInstalled() {
  pthread_mutex_lock(&listLock);
  const bool result = installed;
  pthread_mutex_unlock(&listLock);
  return result;
}
}  // namespace win32
