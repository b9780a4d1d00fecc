#include "QuilCadSystem/mzDbgCrash.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "QuilCadSystem/mzDbgText.h"

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
bool filterInstalled = false;
PVOID vectoredHandle = nullptr;

// The thread writing an entry, so that a fault while writing it does not write another.
std::atomic<long> writingThread{0};

constexpr size_t stackTextCapacity = 16 * 1024;

// The first of the variables that is set and not empty.
const char* crashLogFolder() {
  for (const char* name : {"tmp", "TMP", "temp", "TEMP"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "/tmp";
}

void writeAll(int file, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(file, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Installs the handlers when the module is loaded and removes them when it is unloaded.
struct mzDbgCrashHandlerInstallerC {
  mzDbgCrashHandlerInstallerC() { mzDbgInstallHandlers(); }
  ~mzDbgCrashHandlerInstallerC() { mzDbgRemoveHandlers(); }
} installer;

}  // namespace

void mzDbgWriteCrashLog(const EXCEPTION_POINTERS* information, const mzDbgStackC& stack) {
  const long self = static_cast<long>(syscall(SYS_gettid));
  long idle = 0;
  const bool guarded = writingThread.compare_exchange_strong(idle, self);
  if (!guarded && idle == self) return;

  // Location line (at most 127 characters) and stack text, written with one call.
  char entry[128 + stackTextCapacity];
  mzDbgTextC location(entry, 128);
  if (information && information->ExceptionRecord) {
    const EXCEPTION_RECORD& record = *information->ExceptionRecord;
    char code[17];
    mzDbgCodeBytes(reinterpret_cast<uintptr_t>(record.ExceptionAddress), code);
    // "Location %0p, Code %0x SEQ:%s\n"
    location.put("Location 0x");
    location.putHex(reinterpret_cast<uintptr_t>(record.ExceptionAddress));
    location.put(", Code ");
    location.putHex(record.ExceptionCode);
    location.put(" SEQ:");
    location.put(code);
    location.put("\n");
  } else {
    location.put("Location Unknown\n");
  }
  const size_t length = mzDbgStackText(stack, entry, sizeof entry, location.length());

  char pathBuffer[4096];
  mzDbgTextC path(pathBuffer, sizeof pathBuffer);
  path.put(crashLogFolder());
  path.put("/mzdbgcrash.log");
  if (path.complete()) {
    const int file = open(pathBuffer, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file >= 0) {
      writeAll(file, entry, length);
      close(file);
    }
  }
  if (guarded) writingThread.store(0);
}

void mzDbgInstallHandlers() {
  previousFilter = nullptr;
  filterInstalled = false;
  vectoredHandle = nullptr;
  const char* value = std::getenv("MZDBG_EXCEPTIONHANDLER");
  const int mode = value ? std::atoi(value) : 0;
  if (mode == 0 || mode == 1) {
    previousFilter = SetUnhandledExceptionFilter(&mzDbgTopLevelFilter);
    filterInstalled = true;
  } else if (mode == 2) {
    vectoredHandle = AddVectoredExceptionHandler(0, &mzDbgVectoredHandler);
  }
  _set_purecall_handler(&mzDbgPureCallHandler);
}

void mzDbgRemoveHandlers() {
  if (filterInstalled) SetUnhandledExceptionFilter(previousFilter);
  filterInstalled = false;
  if (vectoredHandle) RemoveVectoredExceptionHandler(vectoredHandle);
  vectoredHandle = nullptr;
}

LONG mzDbgTopLevelFilter(EXCEPTION_POINTERS* information) {
  mzDbgStackC stack;
  mzDbgWalkFrames(information->ContextRecord->Rip, information->ContextRecord->Rbp, stack);
  mzDbgWriteCrashLog(information, stack);
  return previousFilter ? previousFilter(information) : EXCEPTION_CONTINUE_SEARCH;
}

LONG mzDbgVectoredHandler(EXCEPTION_POINTERS* information) {
  if (information->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
    mzDbgStackC stack;
    mzDbgWalkFrames(information->ContextRecord->Rip, information->ContextRecord->Rbp, stack);
    mzDbgWriteCrashLog(information, stack);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

void mzDbgPureCallHandler() {
  mzDbgStackC stack;
  mzDbgCaptureStack(stack);
  mzDbgWriteCrashLog(nullptr, stack);
}
