#include "QuilCadSystem/mzDbgCrash.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QuilCadSystem/mzDbgText.h"
#include "QuilCadSystem/mzProcessEnv.h"
#include "win32/fileapi.h"
#include "win32/processenv.h"

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
bool filterInstalled = false;
PVOID vectoredHandle = nullptr;

// The thread writing an entry, so that a fault while writing it does not write another.
std::atomic<long> writingThread{0};

constexpr size_t stackTextCapacity = 16 * 1024;

// The first of the variables that is set and not empty, read into value; else "/tmp". Null when
// that value does not fit, as a path made from it would not. Allocates nothing.
const char* crashLogFolder(char (&value)[4096]) {
  for (const char* name : {"tmp", "TMP", "temp", "TEMP"}) {
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length >= sizeof value) return nullptr;
    if (length > 0) return value;
  }
  return "/tmp";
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
  const long self = static_cast<long>(GetCurrentThreadId());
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

  char folderBuffer[4096];
  const char* folder = crashLogFolder(folderBuffer);
  char pathBuffer[4096];
  mzDbgTextC path(pathBuffer, sizeof pathBuffer);
  path.put(folder);
  path.put("/mzdbgcrash.log");
  if (folder && path.complete()) {
    // The stand-in's file calls allocate nothing and take no lock, so they are safe here. The
    // folder may be shared: no link is followed and the file is created for its owner only.
    const HANDLE file =
        CreateFileA(pathBuffer, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      (void)WriteFile(file, entry, static_cast<DWORD>(length), &written,
                      nullptr);  // nothing to do on failure
      CloseHandle(file);
    }
  }
  if (guarded) writingThread.store(0);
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
