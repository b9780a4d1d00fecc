#include "win32/winbase.h"

#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <thread>

#include "win32/handles.h"

namespace win32 {

KernelObject* fromHandle(HANDLE handle) {
  if (handle == nullptr || handle == pseudoThread || handle == pseudoProcess || isFileHandle(handle))
    return nullptr;
  return static_cast<KernelObject*>(handle);
}

void ThreadObject::finish(DWORD code) {
  std::lock_guard<std::mutex> guard(mutex);
  if (hasEnded) return;
  exitCode = code;
  hasEnded = true;
  ended.notify_all();
}

bool ThreadObject::isAlive() {
  {
    std::lock_guard<std::mutex> guard(mutex);
    if (hasEnded) return false;
  }
  if (!foreign) return true;
  // A task of this process that is gone, a zombie, or already exiting has ended. The exiting flag
  // is set before the kernel wakes a joiner, so a thread just joined never counts as running.
  std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/stat");
  std::string line;
  if (!stat || !std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return false;
  std::istringstream fields(line.substr(close + 2));
  char state = 0;
  long long skipped = 0;
  unsigned long long flags = 0;
  fields >> state;
  for (int i = 0; i < 5; ++i) fields >> skipped;  // parent, group, session, terminal, its group
  fields >> flags;
  constexpr unsigned long long exiting = 0x4;
  return fields && state != 'Z' && state != 'X' && (flags & exiting) == 0;
}

bool ThreadObject::waitFor(DWORD milliseconds) {
  if (foreign) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (isAlive()) {
      if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  std::unique_lock<std::mutex> guard(mutex);
  if (milliseconds == INFINITE) {
    ended.wait(guard, [this] { return hasEnded; });
    return true;
  }
  return ended.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return hasEnded; });
}

bool ProcessObject::isAlive() const {
  if (pid == getpid()) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return false;
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return false;
  const char state = line[close + 2];
  return state != 'Z' && state != 'X';
}

bool ProcessObject::waitFor(DWORD milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (isAlive()) {
    if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

namespace {

// Only trivially destructible thread-locals: a thread-local with a destructor would pin the module.
thread_local DWORD lastError = 0;
// The calling thread's id, cached per thread. Plain (dynamic) thread-local storage: every plug-in
// carries its own copy of this code, and a module with initial-exec storage takes its whole
// thread-local block from the C library's small static reserve for modules loaded at run time,
// which a few plug-ins would use up. A fork's child thread has an id of its own: the generation
// makes it ask the kernel again.
struct cachedThreadIdS {
  uint32_t generation;
  DWORD id;
};
thread_local cachedThreadIdS cachedThreadId{0, 0};
std::atomic<uint32_t> forkGeneration{1};
void countFork() { forkGeneration.fetch_add(1, std::memory_order_relaxed); }
// Registered per module; the C library drops the handler when the module is unloaded.
[[maybe_unused]] const int forkHandlerRegistered = pthread_atfork(nullptr, nullptr, countFork);
thread_local DWORD pendingExitCode = 0;

struct StartRecord {
  unsigned (*start)(void*);
  void* argument;
  ThreadObject* object;
};

// Signals the thread's object however its routine ends: by returning, or by _endthreadex,
// whose pthread_exit unwinds through this frame.
struct EndGuard {
  ThreadObject* object;
  ~EndGuard() {
    object->finish(pendingExitCode);
    release(object);
  }
};

void* threadMain(void* raw) {
  auto* record = static_cast<StartRecord*>(raw);
  EndGuard guard{record->object};  // the thread's own reference
  auto start = record->start;
  auto argument = record->argument;
  delete record;
  pendingExitCode = start(argument);
  return nullptr;
}

}  // namespace

DWORD currentThreadId() {
  const uint32_t generation = forkGeneration.load(std::memory_order_relaxed);
  if (cachedThreadId.generation != generation)
    cachedThreadId = {generation, static_cast<DWORD>(syscall(SYS_gettid))};
  return cachedThreadId.id;
}

ThreadObject* newCurrentThreadObject() {
  auto* object = new ThreadObject;
  object->id = currentThreadId();
  object->foreign = true;
  return object;
}

}  // namespace win32

using namespace win32;

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

LONG InterlockedExchangeAdd(LONG volatile* slot, LONG delta) {
  return __atomic_fetch_add(slot, delta, __ATOMIC_SEQ_CST);
}
LONG InterlockedIncrement(LONG volatile* slot) { return __atomic_add_fetch(slot, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* slot) { return __atomic_sub_fetch(slot, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* slot, LONG value) {
  return __atomic_exchange_n(slot, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile* slot, LONG exchange, LONG comparand) {
  LONG expected = comparand;
  __atomic_compare_exchange_n(slot, &expected, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return expected;
}
void* InterlockedCompareExchangePointer(void* volatile* slot, void* exchange, void* comparand) {
  void* expected = comparand;
  __atomic_compare_exchange_n(slot, &expected, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return expected;
}

// A recursive lock that spins briefly before it sleeps on a futex, as Windows critical
// sections do: the base library's locks are short and hot (the memory tracker takes one per
// allocation), and sleeping at the first contention would cost a system call pair every time.
namespace {

struct SpinFutexLock {
  std::atomic<uint32_t> state;  // 0 free, 1 locked, 2 locked with sleepers
  std::atomic<DWORD> owner;
  uint32_t recursion;
};
static_assert(sizeof(SpinFutexLock) <= sizeof(CRITICAL_SECTION::storage));

constexpr int spinCount = 1000;

SpinFutexLock* lockOf(CRITICAL_SECTION* section) {
  return reinterpret_cast<SpinFutexLock*>(section->storage);
}

void futexWait(std::atomic<uint32_t>* word, uint32_t value) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}
void futexWake(std::atomic<uint32_t>* word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool tryAcquire(SpinFutexLock* lock) {
  uint32_t expected = 0;
  return lock->state.compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                             std::memory_order_relaxed);
}

}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* section) {
  auto* lock = new (section->storage) SpinFutexLock;
  lock->state.store(0, std::memory_order_relaxed);
  lock->owner.store(0, std::memory_order_relaxed);
  lock->recursion = 0;
}

void EnterCriticalSection(CRITICAL_SECTION* section) {
  SpinFutexLock* lock = lockOf(section);
  const DWORD self = currentThreadId();
  if (lock->owner.load(std::memory_order_relaxed) == self) {
    ++lock->recursion;
    return;
  }
  if (!tryAcquire(lock)) {
    for (int i = 0; i < spinCount; ++i) {
      if (lock->state.load(std::memory_order_relaxed) == 0 && tryAcquire(lock)) goto acquired;
      __builtin_ia32_pause();
    }
    while (lock->state.exchange(2, std::memory_order_acquire) != 0) futexWait(&lock->state, 2);
  }
acquired:
  lock->owner.store(self, std::memory_order_relaxed);
  lock->recursion = 1;
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
  SpinFutexLock* lock = lockOf(section);
  const DWORD self = currentThreadId();
  if (lock->owner.load(std::memory_order_relaxed) == self) {
    ++lock->recursion;
    return TRUE;
  }
  if (!tryAcquire(lock)) return FALSE;
  lock->owner.store(self, std::memory_order_relaxed);
  lock->recursion = 1;
  return TRUE;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
  SpinFutexLock* lock = lockOf(section);
  if (lock->owner.load(std::memory_order_relaxed) != currentThreadId()) return;  // not held by this thread
  if (--lock->recursion > 0) return;
  lock->owner.store(0, std::memory_order_relaxed);
  if (lock->state.exchange(0, std::memory_order_release) == 2) futexWake(&lock->state);
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
  lockOf(section)->~SpinFutexLock();
  std::memset(section->storage, 0, sizeof(section->storage));
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The kernel is asked once per thread (and again after a fork): see currentThreadId.
DWORD GetCurrentThreadId() { return currentThreadId(); }
HANDLE GetCurrentThread() { return pseudoThread; }
HANDLE GetCurrentProcess() { return pseudoProcess; }

// Asked once per thread.
void GetCurrentThreadStackLimits(ULONG_PTR* lowLimit, ULONG_PTR* highLimit) {
  thread_local ULONG_PTR low = 0, high = 0;
  if (high == 0) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      void* start = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attributes, &start, &size) == 0) {
        low = reinterpret_cast<ULONG_PTR>(start);
        high = low + size;
      }
      pthread_attr_destroy(&attributes);
    }
  }
  if (lowLimit) *lowLimit = low;
  if (highLimit) *highLimit = high;
}

BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, HANDLE* target, DWORD, BOOL, DWORD) {
  if (!target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  KernelObject* object = nullptr;
  if (source == pseudoThread) {
    *target = newCurrentThreadObject();
    return TRUE;
  } else if (source == pseudoProcess) {
    auto* process = new ProcessObject;
    process->pid = getpid();
    *target = process;
    return TRUE;
  } else {
    object = fromHandle(source);
  }
  if (!object) {
    *target = nullptr;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  addRef(object);
  *target = object;
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  if (const int fd = fdOf(handle); fd >= 0) {
    // Not retried on EINTR: the descriptor is released either way on Linux.
    if (::close(fd) == 0 || errno == EINTR) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  KernelObject* object = fromHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  release(object);
  return TRUE;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
  if (thread == pseudoThread && exitCode) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto* object = dynamic_cast<ThreadObject*>(fromHandle(thread));
  if (!object || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const bool alive = object->isAlive();
  std::lock_guard<std::mutex> guard(object->mutex);
  *exitCode = alive ? STILL_ACTIVE : object->exitCode;
  return TRUE;
}

DWORD GetThreadId(HANDLE thread) {
  if (thread == pseudoThread) return currentThreadId();
  auto* object = dynamic_cast<ThreadObject*>(fromHandle(thread));
  return object ? object->id : 0;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  KernelObject* object = fromHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return object->waitFor(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL TerminateThread(HANDLE, DWORD) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned (*start)(void*), void* argument, unsigned,
                         unsigned* threadId) {
  auto* object = new ThreadObject;
  object->references.store(2);  // the caller's handle and the thread's own reference
  auto* record = new StartRecord{start, argument, object};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stackSize) pthread_attr_setstacksize(&attributes, stackSize);
  // The id must be known before the creator returns: the new thread publishes it first.
  struct Launch {
    StartRecord* record;
    std::mutex mutex;
    std::condition_variable ready;
    bool known = false;
  } launch{record, {}, {}, false};
  auto trampoline = [](void* raw) -> void* {
    auto* l = static_cast<Launch*>(raw);
    StartRecord* r = l->record;
    r->object->id = static_cast<DWORD>(syscall(SYS_gettid));
    {
      std::lock_guard<std::mutex> guard(l->mutex);
      l->known = true;
      l->ready.notify_all();
    }
    return threadMain(r);
  };
  pthread_t thread;
  const int rc = pthread_create(&thread, &attributes, trampoline, &launch);
  pthread_attr_destroy(&attributes);
  if (rc != 0) {
    delete record;
    delete object;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  {
    std::unique_lock<std::mutex> guard(launch.mutex);
    launch.ready.wait(guard, [&] { return launch.known; });
  }
  if (threadId) *threadId = object->id;
  return reinterpret_cast<uintptr_t>(static_cast<KernelObject*>(object));
}

void _endthreadex(unsigned exitCode) {
  pendingExitCode = exitCode;
  pthread_exit(nullptr);
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  const pid_t pid = static_cast<pid_t>(processId);
  if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* process = new ProcessObject;
  process->pid = pid;
  return static_cast<KernelObject*>(process);
}

BOOL GetExitCodeProcess(HANDLE handle, DWORD* exitCode) {
  KernelObject* object = handle == pseudoProcess ? nullptr : fromHandle(handle);
  if (handle == pseudoProcess) {
    if (exitCode) *exitCode = STILL_ACTIVE;
    return exitCode ? TRUE : FALSE;
  }
  auto* process = dynamic_cast<ProcessObject*>(object);
  if (!process || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = process->isAlive() ? STILL_ACTIVE : 0;
  return TRUE;
}
