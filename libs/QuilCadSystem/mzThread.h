// Thread and process identities, and a minimal thread object that is polled or joined.
// The system starts no long-lived threads of its own.
#pragma once

#include <cstdint>
#include <utility>

#include "win32/winbase.h"

// The identity of a thread: its id and a handle duplicated for this object (may be null).
// Each object owns its handle; copies duplicate it.
class mzThreadIdC {
 public:
  // The calling thread.
  mzThreadIdC();
  mzThreadIdC(const mzThreadIdC& other);
  mzThreadIdC& operator=(const mzThreadIdC& other);
  ~mzThreadIdC();

  void setCurrent();
  void clear();
  bool isCurrent() const;
  // True while the thread runs; an ended thread never counts as running, whatever its exit code.
  bool isRunning() const;
  DWORD id() const { return id_; }

 private:
  void duplicateFrom(HANDLE handle);
  DWORD id_ = 0;
  HANDLE handle_ = nullptr;
};

class mzProcessIdC {
 public:
  mzProcessIdC() : id_(0) {}
  explicit mzProcessIdC(DWORD id) : id_(id) {}
  static mzProcessIdC current();
  void set(DWORD id) { id_ = id; }
  DWORD id() const { return id_; }
  // False when the process cannot be opened or has ended.
  bool isRunning() const;

 private:
  DWORD id_;
};

DWORD mzCurrentProcessId();

// The function a thread runs; its answer becomes the thread's exit code.
using mzThreadFunction = unsigned (*)(void* argument);

class mzThreadC {
 public:
  mzThreadC() = default;
  mzThreadC(DWORD id, HANDLE handle) : handle_(handle), id_(id) {}
  explicit mzThreadC(std::pair<DWORD, HANDLE> values) : handle_(values.second), id_(values.first) {}
  mzThreadC(const mzThreadC& other);
  mzThreadC& operator=(const mzThreadC&) = delete;
  ~mzThreadC() { closeHandle(); }

  // Starts function(argument) on a new thread; false when this object already holds a thread.
  bool start(mzThreadFunction function, void* argument);
  // True from the start until the function returns; an ended thread never counts as running.
  bool isRunning() const;
  bool isRunning2() const { return isRunning(); }
  // Waits for the end, stores the exit code when asked and closes the handle; false without one.
  bool join(DWORD* exitCode = nullptr);
  // Threads cannot be ended from outside safely on this platform: answers false and logs it.
  bool terminate();
  bool isCurrentThread() const;
  static mzThreadC current();
  [[noreturn]] static void exitCurrent(unsigned code);
  DWORD threadId() const { return id_; }
  bool sameThread(const mzThreadC& other) const { return id_ == other.id_; }
  void closeHandle();

 private:
  HANDLE handle_ = nullptr;
  DWORD id_ = 0;
};
