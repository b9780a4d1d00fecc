// Internal: the kernel objects behind the stand-in's handles.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "win32/winbase.h"

namespace win32 {

struct KernelObject {
  std::atomic<int> references{1};
  virtual ~KernelObject() = default;
  // Whether the object is signalled (a thread or process that has ended).
  virtual bool waitFor(DWORD milliseconds) = 0;
};

// A thread. Threads started by _beginthreadex are signalled by their start routine when they
// end; any other thread (one that asked for its own handle) is watched through /proc, because a
// thread-local destructor would keep the module that registered it from ever being unloaded.
struct ThreadObject final : KernelObject {
  DWORD id = 0;
  bool foreign = false;
  std::mutex mutex;
  std::condition_variable ended;
  bool hasEnded = false;
  DWORD exitCode = 0;
  void finish(DWORD code);
  bool isAlive();
  bool waitFor(DWORD milliseconds) override;
};

struct ProcessObject final : KernelObject {
  pid_t pid = 0;
  bool waitFor(DWORD milliseconds) override;
  bool isAlive() const;
};

inline void addRef(KernelObject* object) { object->references.fetch_add(1, std::memory_order_relaxed); }
inline void release(KernelObject* object) {
  if (object->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete object;
}
KernelObject* fromHandle(HANDLE handle);
// A new object for the calling thread, held by the caller's one reference.
ThreadObject* newCurrentThreadObject();
DWORD currentThreadId();

// A file handle carries its descriptor: (fd << 2) | 1. Kernel objects are aligned and the pseudo
// handles end in binary 11 and 10, so the tag never meets either.
inline HANDLE fileHandle(int fd) { return reinterpret_cast<HANDLE>((static_cast<intptr_t>(fd) << 2) | 1); }
inline bool isFileHandle(HANDLE handle) { return (reinterpret_cast<intptr_t>(handle) & 3) == 1; }
// The descriptor of a file handle, or -1 for any other handle.
inline int fdOf(HANDLE handle) {
  return isFileHandle(handle) ? static_cast<int>(reinterpret_cast<intptr_t>(handle) >> 2) : -1;
}

inline HANDLE const pseudoProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
inline HANDLE const pseudoThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

}  // namespace win32
