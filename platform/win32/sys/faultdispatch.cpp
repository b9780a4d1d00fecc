// The process-wide dispatcher of fault signals behind the unhandled-exception filters and the
// vectored exception handlers of every module (errhandlingapi.h). Lives in quilwin32sys.so, which
// every module of the process shares, so that one sigaction handler serves them all.
//
// Unhandled-exception filters form one chain. Installing a filter answers, as "the previous
// filter", a stable trampoline of this library that calls the filter installed just below it,
// whichever that is at the time of the fault; passing the trampoline back removes the entry.
// So a module that is unloaded while a later module still chains to it takes its own filter
// out, and the chain stays whole. The filters and handlers of a module that is unloaded without
// removing them are removed at its unload (QuilSysForgetModule).

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "win32/errhandlingapi.h"

namespace {

constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr int maxHandlers = 32;
constexpr size_t altStackSize = 256 * 1024;

// The chain of unhandled-exception filters: one entry per installation, ordered by sequence
// number (higher: installed later, called first). Changed under listLock, read without it by the
// dispatcher.
constexpr int maxFilters = 64;
struct FilterEntry {
  std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> filter{nullptr};
  std::atomic<uint64_t> sequence{0};
  const void* module = nullptr;
};
FilterEntry filters[maxFilters];
uint64_t nextSequence = 1;

// The live filter installed just below the given sequence number (0: the top one), or null.
LPTOP_LEVEL_EXCEPTION_FILTER filterBelow(uint64_t sequence) {
  LPTOP_LEVEL_EXCEPTION_FILTER best = nullptr;
  uint64_t bestSequence = 0;
  for (const FilterEntry& entry : filters) {
    const LPTOP_LEVEL_EXCEPTION_FILTER filter = entry.filter.load(std::memory_order_acquire);
    const uint64_t at = entry.sequence.load(std::memory_order_acquire);
    if (filter && (sequence == 0 || at < sequence) && at > bestSequence) {
      best = filter;
      bestSequence = at;
    }
  }
  return best;
}

template <int Slot>
LONG chainBelow(EXCEPTION_POINTERS* information) {
  const LPTOP_LEVEL_EXCEPTION_FILTER below =
      filterBelow(filters[Slot].sequence.load(std::memory_order_acquire));
  return below ? below(information) : EXCEPTION_CONTINUE_SEARCH;
}

template <int... Slots>
constexpr auto trampolineTable(std::integer_sequence<int, Slots...>) {
  return std::array<LPTOP_LEVEL_EXCEPTION_FILTER, sizeof...(Slots)>{&chainBelow<Slots>...};
}
constexpr auto trampolines = trampolineTable(std::make_integer_sequence<int, maxFilters>{});

int trampolineSlot(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  for (int i = 0; i < maxFilters; ++i)
    if (trampolines[static_cast<size_t>(i)] == filter) return i;
  return -1;
}

// The module (its load address) that holds the code at address.
const void* moduleOf(const void* address) {
  Dl_info info{};
  return address && dladdr(address, &info) ? info.dli_fbase : nullptr;
}

bool anyFilter() { return filterBelow(0) != nullptr; }
// The vectored handlers in call order; changed under listLock, read without it by the dispatcher.
std::atomic<PVECTORED_EXCEPTION_HANDLER> handlers[maxHandlers];
// Handles are the addresses of these cells; a cell keeps its handler's place across removals.
struct HandlerCell {
  PVECTORED_EXCEPTION_HANDLER handler = nullptr;
  bool used = false;
  const void* module = nullptr;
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
        case FPE_INTDIV:
          return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF:
          return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV:
          return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF:
          return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND:
          return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES:
          return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTSUB:
          return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        default:
          return EXCEPTION_FLT_INVALID_OPERATION;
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
  if (const LPTOP_LEVEL_EXCEPTION_FILTER filter = filterBelow(0)) {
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
  const bool wanted = anyFilter() || handlers[0].load() != nullptr;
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
      if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == &onFault)
        sigaction(signal, &previous[signal], nullptr);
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

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  const void* caller = moduleOf(__builtin_return_address(0));
  pthread_mutex_lock(&listLock);
  LPTOP_LEVEL_EXCEPTION_FILTER before = nullptr;
  const int restored = trampolineSlot(filter);
  if (restored >= 0) {
    // The previous filter handed back: the caller takes its own entry out of the chain.
    FilterEntry& entry = filters[restored];
    if (entry.filter.load() && entry.module == caller) {
      before = entry.filter.exchange(nullptr);
      entry.sequence.store(0);
    }
  } else if (!filter) {
    // No filter: the caller's entries go.
    for (FilterEntry& entry : filters)
      if (entry.filter.load() && entry.module == caller) {
        before = entry.filter.exchange(nullptr);
        entry.sequence.store(0);
      }
  } else {
    for (int i = 0; i < maxFilters; ++i) {
      FilterEntry& entry = filters[i];
      if (entry.filter.load()) continue;
      entry.module = moduleOf(reinterpret_cast<const void*>(filter));
      entry.sequence.store(nextSequence++, std::memory_order_release);
      entry.filter.store(filter, std::memory_order_release);
      before = trampolines[static_cast<size_t>(i)];
      break;
    }
  }
  updateSignalHandlers();
  pthread_mutex_unlock(&listLock);
  return before;
}

PVOID AddVectoredExceptionHandler(ULONG first, PVECTORED_EXCEPTION_HANDLER handler) {
  if (!handler) return nullptr;
  const void* module = moduleOf(reinterpret_cast<const void*>(handler));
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
    cells[free] = {handler, true, module};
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

void QuilSysForgetModule(const void* module) {
  if (!module) return;
  pthread_mutex_lock(&listLock);
  for (FilterEntry& entry : filters)
    if (entry.filter.load() && entry.module == module) {
      entry.filter.store(nullptr, std::memory_order_release);
      entry.sequence.store(0);
    }
  for (auto& cell : cells)
    if (cell.used && cell.module == module) cell = {};
  publishHandlers();
  updateSignalHandlers();
  pthread_mutex_unlock(&listLock);
}

bool QuilSysFaultHandlersInstalled() {
  pthread_mutex_lock(&listLock);
  const bool result = installed;
  pthread_mutex_unlock(&listLock);
  return result;
}
