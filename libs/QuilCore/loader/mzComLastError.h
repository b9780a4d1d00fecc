// The last error of client calls, one slot per thread: a client clears the calling thread's slot
// before a call and fills it when the call fails; the caller may read it afterwards.
//
// Slots live in a store of the library (created on first use, destroyed at unload). Only the
// owning thread reads and writes its slot. A thread's slot stays at one address for the thread's
// whole life: when the engine stops (server done of clearLastErrorC) every slot is emptied, and
// a slot is freed only once its thread has ended, so a thread inside a client call never holds a
// freed slot. Ended threads are seen through their recorded thread identity, at the first
// request of a new thread and at server done.
#pragma once

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComServerState.h"
#include "QuilCore/loader/mzIException.h"

class mzComStringC;

// The calling thread's slot (a null pointer when the thread has no error). Valid until the
// thread ends; callers ask for it at each use. Never null.
mzComPtrT<mzIException>* mzComGetLastErrorSlot();
// A new reference to the calling thread's error, or null.
mzComPtrT<mzIException> mzComGetLastError();
// out becomes the chain text of the calling thread's error ("\n" before each source and each
// description), or the empty text without an error; true when that text is not empty.
bool mzComGetLastErrorText(mzComStringC& out);

// Empties every slot of the store and frees those of ended threads; threads asking afterwards
// find an empty slot. The server done of clearLastErrorC.
void mzComEmptyLastErrorStore();

// Empties the store when the engine stops. One global object per library, priority 0; it waits
// for the engine's broadcast (no immediate server init).
class clearLastErrorC final : public mzComServerStateEventC {
 public:
  clearLastErrorC() : mzComServerStateEventC(0) {}
  ~clearLastErrorC() override = default;
  int serverInit() override { return 0; }
  int serverDone() override;
};
