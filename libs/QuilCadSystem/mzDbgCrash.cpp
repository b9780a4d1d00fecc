#include "QuilCadSystem/mzDbgCrash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QuilCadSystem/mzDbgText.h"
#include "QuilCadSystem/mzProcessEnv.h"
#include "win32/processenv.h"

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
bool filterInstalled = false;
PVOID vectoredHandle = nullptr;

// The thread writing an entry, so that a fault while writing it does not write another.
std::atomic<long> writingThread{0};

constexpr size_t stackTextCapacity = 16 * 1024;

// The first of the variables that is set and not empty, read into value; else "/tmp". Null when
// that value does not fit, as a path made from it would not.
const char* crashLogFolder(char (&value)[4096]) {
  for (const char* name : {"tmp", "TMP", "temp", "TEMP"}) {
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length >= sizeof value) return nullptr;
    if (length > 0) return value;
  }
  return "/tmp";
}

// The crash log's path, made when the handlers are installed: the handler itself reads no
// variable. Empty when the path does not fit.
char crashLogPath[4096];

void prepareCrashLogPath() {
  char folderBuffer[4096];
  const char* folder = crashLogFolder(folderBuffer);
  mzDbgTextC path(crashLogPath, sizeof crashLogPath);
  path.put(folder);
  path.put("/mzdbgcrash.log");
  if (!folder || !path.complete()) crashLogPath[0] = 0;
}

// The calling thread's id as the kernel knows it: a thread that faults may never have touched
// this module's thread-local storage, and its first touch would allocate.
long signalSafeThreadId() { return syscall(SYS_gettid); }

// Writes the whole text with write(2), going on after an interruption or a short write.
void writeWhole(int file, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t n = write(file, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

// Installs the handlers when the module is loaded and removes them when it is unloaded. Made
// before the module's other static objects (whose initialisers may fault, a plug-in's while it
// attaches) and so destroyed after them.
struct mzDbgCrashHandlerInstallerC {
  mzDbgCrashHandlerInstallerC() { mzDbgInstallHandlers(); }
  ~mzDbgCrashHandlerInstallerC() { mzDbgRemoveHandlers(); }
} installer __attribute__((init_priority(103)));

}  // namespace

void mzDbgWriteCrashLog(const EXCEPTION_POINTERS* information, const mzDbgStackC& stack) {
  const int savedErrno = errno;
  const long self = signalSafeThreadId();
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

  if (crashLogPath[0]) {
    // Only kernel calls from here on. The folder may be shared: no link is followed, nothing but
    // a regular file is written to, and the file is created for its owner only.
    const int file =
        open(crashLogPath, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (file >= 0) {
      struct stat info {};
      if (fstat(file, &info) == 0 && S_ISREG(info.st_mode)) writeWhole(file, entry, length);
      close(file);
    }
  }
  if (guarded) writingThread.store(0);
  errno = savedErrno;
}

void mzDbgInstallHandlers() {
  previousFilter = nullptr;
  filterInstalled = false;
  vectoredHandle = nullptr;
  std::string value;
  const int mode = mzProcessEnvValue("MZDBG_EXCEPTIONHANDLER", value) ? std::atoi(value.c_str()) : 0;
  if (mode == 0 || mode == 1) {
    previousFilter = SetUnhandledExceptionFilter(&mzDbgTopLevelFilter);
    filterInstalled = true;
  } else if (mode == 2) {
    vectoredHandle = AddVectoredExceptionHandler(0, &mzDbgVectoredHandler);
  }
  _set_purecall_handler(&mzDbgPureCallHandler);
  // Everything the handlers need is made now, not in a handler: the log's path and the debug-help
  // layer's state.
  prepareCrashLogPath();
  (void)mzDbgLoadHelp();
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

__attribute__((noinline)) void mzDbgPureCallHandler() {
  // The walk from this routine's own frame, whose saved return address is the caller's: the
  // capture of the memory tracker would ask for the thread's stack limits, which allocates on a
  // thread's first call.
  mzDbgStackC stack;
  mzDbgWalkFrames(reinterpret_cast<uintptr_t>(__builtin_return_address(0)),
                  reinterpret_cast<uintptr_t>(__builtin_frame_address(0)), stack);
  mzDbgWriteCrashLog(nullptr, stack);
}
