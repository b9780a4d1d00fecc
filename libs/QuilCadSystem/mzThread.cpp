/*
 * Keeps thread identities as an id paired with an owned handle, and starts, polls and joins
 * threads through the Win32 calls. Copies duplicate the handle, so each object closes its own and
 * none depends on another's lifetime. A started thread gets its function and argument through a
 * heap record that passes from the starter to the new thread. Running checks on threads poll the
 * handle, while identity checks compare ids.
 */
#include "QuilCadSystem/mzThread.h"

#include <string>

#include "QuilCadSystem/mzRuntimeLog.h"
#include "QuilCadSystem/mzSourceLocation.h"

namespace {

// An ended thread or process is signalled; a running one is not. Reading the exit code alone
// cannot tell a running thread from one that returned STILL_ACTIVE.
bool stillRunning(HANDLE handle) {
  // The zero time-out makes this a poll that never blocks. A failed wait counts as not running, as
  // a null handle does.
  return handle != nullptr && WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
}

HANDLE duplicate(HANDLE source) {
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, THREAD_ALL_ACCESS, FALSE, 0))
    return nullptr;
  return copy;
}

struct StartRecord {
  mzThreadFunction function;
  void* argument;
};

unsigned threadStart(void* raw) {
  auto* record = static_cast<StartRecord*>(raw);
  const mzThreadFunction function = record->function;
  void* argument = record->argument;
  // Freed before the function runs, because the function may end the thread through exitCurrent
  // and never come back here.
  GlobalFree(record);
  _endthreadex(function(argument));
}

}  // namespace

mzThreadIdC::mzThreadIdC() { setCurrent(); }

mzThreadIdC::mzThreadIdC(const mzThreadIdC& other) : id_(other.id_) { duplicateFrom(other.handle_); }

mzThreadIdC& mzThreadIdC::operator=(const mzThreadIdC& other) {
  // Without this check clear() would close the very handle that is to be duplicated.
  if (this == &other) return *this;
  clear();
  id_ = other.id_;
  duplicateFrom(other.handle_);
  return *this;
}

mzThreadIdC::~mzThreadIdC() { clear(); }

void mzThreadIdC::duplicateFrom(HANDLE handle) { handle_ = handle ? duplicate(handle) : nullptr; }

void mzThreadIdC::setCurrent() {
  if (handle_) CloseHandle(handle_);
  id_ = GetCurrentThreadId();
  // GetCurrentThread gives a pseudo handle that means whichever thread uses it; the duplicate
  // keeps naming this thread when others use it.
  handle_ = duplicate(GetCurrentThread());
}

void mzThreadIdC::clear() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
  id_ = 0;
}

bool mzThreadIdC::isCurrent() const { return id_ == GetCurrentThreadId(); }

bool mzThreadIdC::isRunning() const { return stillRunning(handle_); }

mzProcessIdC mzProcessIdC::current() { return mzProcessIdC(GetCurrentProcessId()); }

bool mzProcessIdC::isRunning() const {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_DUP_HANDLE, FALSE, id_);
  if (!process) return false;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

DWORD mzCurrentProcessId() { return GetCurrentProcessId(); }

mzThreadC::mzThreadC(const mzThreadC& other) : id_(other.id_) {
  handle_ = other.handle_ ? duplicate(other.handle_) : nullptr;
}

bool mzThreadC::start(mzThreadFunction function, void* argument) {
  // An ended thread still counts as held: join or closeHandle must come before another start.
  if (handle_) return false;
  auto* record = static_cast<StartRecord*>(GlobalAlloc(GPTR, sizeof(StartRecord)));
  if (!record) return false;
  record->function = function;
  record->argument = argument;
  unsigned id = 0;
  const uintptr_t handle = _beginthreadex(nullptr, 0, threadStart, record, 0, &id);
  if (!handle) {
    // No thread took the record over, so it is still this function's to free.
    GlobalFree(record);
    return false;
  }
  handle_ = reinterpret_cast<HANDLE>(handle);
  id_ = id;
  return true;
}

bool mzThreadC::isRunning() const { return stillRunning(handle_); }

bool mzThreadC::join(DWORD* exitCode) {
  if (!handle_) return false;
  WaitForSingleObject(handle_, INFINITE);
  if (exitCode) GetExitCodeThread(handle_, exitCode);
  // The id stays, so threadId and sameThread still answer after a join, while a second join
  // returns false.
  closeHandle();
  return true;
}

bool mzThreadC::terminate() {
  if (!id_ || !handle_) return false;
  if (TerminateThread(handle_, 0)) return true;
  const std::string text = "mzThreadC::terminate: thread " + std::to_string(id_) +
                           " cannot be ended from outside on this platform";
  const mzSourceLocation here = mzSourceLocation::current();
  mzRuntimeLogMessage(here.file_name(), static_cast<int32_t>(here.line()), text.c_str());
  return false;
}

// The id alone is not enough: it outlives the thread here, and the system may give it to a later
// one.
bool mzThreadC::isCurrentThread() const { return isRunning() && id_ == GetCurrentThreadId(); }

mzThreadC mzThreadC::current() { return mzThreadC(GetCurrentThreadId(), duplicate(GetCurrentThread())); }

void mzThreadC::exitCurrent(unsigned code) { _endthreadex(code); }

void mzThreadC::closeHandle() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
}
