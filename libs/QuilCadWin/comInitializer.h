// COM initialisation of the threads that call into a plug-in: a scope object for one thread, and
// the library's registry that initialises each calling thread once and never uninitialises it.
#pragma once

#include <map>

#include "QuilCadSystem/mzCriticalSection.h"
#include "QuilCadSystem/mzThread.h"
#include "win32/objbase.h"

namespace QuilCadWin {

// Initialises COM on the constructing thread and uninitialises it at destruction when that
// initialisation succeeded (S_OK or S_FALSE). Constructed and destroyed on one thread.
class comInitializerC {
 public:
  comInitializerC();
  ~comInitializerC();
  comInitializerC(const comInitializerC&) = delete;
  comInitializerC& operator=(const comInitializerC&) = delete;

  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// The threads COM has been initialised on, by thread identifier: the result of the initialisation
// and the thread's identity, which tells whether it still runs. Entries of ended threads are
// removed (without a COM call) when the next thread registers. Any thread may call it.
class threadComRegistryC {
 public:
  threadComRegistryC() = default;
  // Frees the entries; COM stays initialised on the threads.
  ~threadComRegistryC();
  threadComRegistryC(const threadComRegistryC&) = delete;
  threadComRegistryC& operator=(const threadComRegistryC&) = delete;

  // Initialises COM on the calling thread unless this registry did so already.
  void ensureCurrentThread();
  // The number of threads registered now.
  size_t entries();

 private:
  mzCriticalSectionC lock_;
  std::map<DWORD, HRESULT*> results_;
  std::map<DWORD, mzThreadIdC> threads_;
};

// Makes sure COM is initialised on the calling thread through the library's registry; always true.
bool ensureThreadComInitialized();
// The same under the name the CAD links call it by.
inline bool comThreadInit() { return ensureThreadComInitialized(); }

}  // namespace QuilCadWin
