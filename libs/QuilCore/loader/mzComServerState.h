// Server-state listeners: static registration objects that a library's engine attachment calls
// when the component engine comes up (server init, higher priority first) and when it stops
// (server done, the reverse order). Each library has one listener list; the engine is handed
// its address at attach and drives the same broadcasts on it.
#pragma once

#include <cstdint>

#include "QuilCadSystem/mzCriticalSection.h"

class mzComServerStateEventC;

// One list per library. The first three fields are the record the engine reads by address; the
// cursors and the lock follow it. Usable from static constructors (see
// mzComModuleServerStateList); a list of one's own starts stopped and empty.
struct mzComServerStateListS {
  // 0 stopped, 1 server init running, 2 running. Written under the lock, read atomically.
  int32_t state = 0;
  mzComServerStateEventC* first = nullptr;
  mzComServerStateEventC* last = nullptr;

  // Used only while a broadcast runs: the next listener to call.
  mzComServerStateEventC* initCursor = nullptr;
  mzComServerStateEventC* doneCursor = nullptr;
  // The listener being called with the lock released, and the calling thread: another thread
  // that destroys or reassigns it waits until the call has returned.
  mzComServerStateEventC* calling = nullptr;
  uint32_t callingThread = 0;
  // Guards the links, both cursors and the state; released around every listener call.
  mzCriticalSectionC lock;
};

// A listener. Normally a static object; not reference counted; the standard allocator.
// Constructing, assigning and destroying link and unlink under the list lock, from any thread;
// a listener destroyed or reassigned during a broadcast is skipped safely, and one that a
// broadcast is calling on another thread is unlinked only after that call. The unlinking is done
// by this base's destructor, after a derived part is gone: a derived listener is destroyed while
// no broadcast runs on another thread (static listeners at unload are).
class mzComServerStateEventC {
 public:
  // Stores the priority and links at the end of list (the library's own list by default).
  explicit mzComServerStateEventC(int32_t priority, mzComServerStateListS* list = nullptr);
  // A new member of other's list with other's priority.
  mzComServerStateEventC(const mzComServerStateEventC& other);
  // Unlinks, takes other's priority (and list) and links again at the end.
  mzComServerStateEventC& operator=(const mzComServerStateEventC& other);
  // Unlinks.
  virtual ~mzComServerStateEventC();
  // Called when the engine is up; the result is not looked at.
  virtual int serverInit() { return 0; }
  // Called when the engine stops; the result is not looked at.
  virtual int serverDone() { return 0; }

  int32_t priority() const { return priority_; }
  mzComServerStateListS* list() const { return list_; }

 protected:
  // Called by a derived class at the end of its constructor: when the list is running (state 2)
  // serverInit runs at once. Listeners made before the attach or during a broadcast wait for it.
  // An exception from serverInit is logged as the module's fault (mzRuntimeLog.h) and stops here.
  void init();
  void link();
  void unlink();

 private:
  friend void serverInitBroadcast(mzComServerStateListS* list);
  friend void serverDoneBroadcast(mzComServerStateListS* list);
  friend void sortAndRelink(mzComServerStateListS* list);
  // Holding the lock once (guard): waits, lock released, while another thread calls this one.
  void waitUntilNotCalled(mzCriticalSectionLockC& guard);

  mzComServerStateEventC* next_ = nullptr;
  mzComServerStateEventC* prev_ = nullptr;
  int32_t priority_;
  mzComServerStateListS* list_;
};

// The library's own list, created on first use (so safe from any static constructor) and kept
// until the process ends.
mzComServerStateListS* mzComModuleServerStateList();

// Server init on list: only from state 0; listeners stably sorted by priority, higher first
// (equal priorities keep construction order), then called one by one with the lock released;
// listeners linked during the walk are called too. Ends in state 2. Any thread. An exception
// from a listener is logged as the module's fault (an exception entry and a failure entry naming
// the module, mzRuntimeLog.h) and the walk goes on with the next listener.
void serverInitBroadcast(mzComServerStateListS* list);
// Server done on list: nothing when stopped; otherwise state 0 first, the same sort, then the
// listeners from the last to the first with the lock released around each call; exceptions as
// in server init.
void serverDoneBroadcast(mzComServerStateListS* list);

// The two broadcasts on the library's own list.
void mzComModuleServerInit();
void mzComModuleServerDone();
