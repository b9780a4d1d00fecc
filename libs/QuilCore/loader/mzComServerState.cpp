#include "QuilCore/loader/mzComServerState.h"

#include "QuilCore/loader/mzComServerInitSteps.h"

#include <algorithm>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "QuilCadSystem/mzRuntimeLog.h"
#include "win32/winbase.h"

namespace {

int32_t loadState(const mzComServerStateListS* list) {
  return __atomic_load_n(&list->state, __ATOMIC_ACQUIRE);
}

void storeState(mzComServerStateListS* list, int32_t state) {
  __atomic_store_n(&list->state, state, __ATOMIC_RELEASE);
}

// Marks a listener as being called and releases the lock; on every way out (an exception
// included) takes the lock again and clears the mark, so a thread waiting to destroy that
// listener goes on and later broadcasts run.
class callMarkC {
 public:
  callMarkC(mzComServerStateListS* list, mzCriticalSectionLockC& guard, mzComServerStateEventC* listener)
      : list_(list), guard_(guard) {
    list_->calling = listener;
    list_->callingThread = GetCurrentThreadId();
    guard_.unlock();
  }
  ~callMarkC() {
    guard_.relock();
    list_->calling = nullptr;
  }
  callMarkC(const callMarkC&) = delete;
  callMarkC& operator=(const callMarkC&) = delete;

 private:
  mzComServerStateListS* list_;
  mzCriticalSectionLockC& guard_;
};

// Under the lock: calls the listener's operation with the lock released, marked as being called.
// An exception from one listener is logged as the module's fault and the broadcast goes on with
// the next.
template <class Call>
void callUnlocked(mzComServerStateListS* list, mzCriticalSectionLockC& guard,
                  mzComServerStateEventC* listener, const char* what, Call call) {
  callMarkC mark(list, guard, listener);
  try {
    call(listener);
  } catch (...) {
    mzRuntimeLogFault(what);
  }
}

constexpr const char* serverInitCall = "the server init of a listener";
constexpr const char* serverDoneCall = "the server done of a listener";

}  // namespace

mzComServerStateListS* mzComModuleServerStateList() {
  // Never destroyed: listeners of other translation units may unlink after static destruction.
  alignas(mzComServerStateListS) static unsigned char storage[sizeof(mzComServerStateListS)];
  static mzComServerStateListS* const list = new (storage) mzComServerStateListS();
  return list;
}

mzComServerStateEventC::mzComServerStateEventC(int32_t priority, mzComServerStateListS* list)
    : priority_(priority), list_(list ? list : mzComModuleServerStateList()) {
  link();
}

mzComServerStateEventC::mzComServerStateEventC(const mzComServerStateEventC& other)
    : priority_(other.priority_), list_(other.list_) {
  link();
}

mzComServerStateEventC& mzComServerStateEventC::operator=(const mzComServerStateEventC& other) {
  if (this == &other) return *this;
  mzCriticalSectionLockC guard(list_->lock);
  waitUntilNotCalled(guard);
  unlink();
  priority_ = other.priority_;
  if (other.list_ != list_) {
    guard.unlock();
    list_ = other.list_;
  }
  link();
  return *this;
}

mzComServerStateEventC::~mzComServerStateEventC() { unlink(); }

void mzComServerStateEventC::waitUntilNotCalled(mzCriticalSectionLockC& guard) {
  // A broadcast calling this listener on another thread is let finish; its own call may go on.
  while (list_->calling == this && list_->callingThread != GetCurrentThreadId()) {
    guard.unlock();
    std::this_thread::yield();
    guard.relock();
  }
}

void mzComServerStateEventC::init() {
  if (loadState(list_) != 2) return;
  // Called from a registration object's constructor, often a static one of a module being loaded:
  // an exception stops here, as in a broadcast.
  try {
    serverInit();
  } catch (...) {
    mzRuntimeLogFault(serverInitCall);
  }
}

void mzComServerStateEventC::link() {
  mzCriticalSectionLockC guard(list_->lock);
  prev_ = list_->last;
  next_ = nullptr;
  if (list_->last) list_->last->next_ = this;
  list_->last = this;
  if (!list_->first) list_->first = this;
  // Linked behind the listener that server init is calling as its last one: call it next.
  if (loadState(list_) == 1 && !list_->initCursor) list_->initCursor = this;
}

void mzComServerStateEventC::unlink() {
  mzCriticalSectionLockC guard(list_->lock);
  waitUntilNotCalled(guard);
  if (list_->initCursor == this) list_->initCursor = next_;
  if (list_->doneCursor == this) list_->doneCursor = prev_;
  const bool linked = prev_ || next_ || list_->first == this;
  if (!linked) return;
  if (prev_)
    prev_->next_ = next_;
  else
    list_->first = next_;
  if (next_)
    next_->prev_ = prev_;
  else
    list_->last = prev_;
  next_ = prev_ = nullptr;
}

// Under the lock: stable sort by priority, higher first, and relink in that order.
void sortAndRelink(mzComServerStateListS* list) {
  std::vector<mzComServerStateEventC*> listeners;
  for (auto* l = list->first; l; l = l->next_) listeners.push_back(l);
  if (listeners.empty()) return;
  std::stable_sort(listeners.begin(), listeners.end(),
                   [](const mzComServerStateEventC* a, const mzComServerStateEventC* b) {
                     return a->priority_ > b->priority_;
                   });
  mzComServerStateEventC* prev = nullptr;
  for (auto* l : listeners) {
    l->prev_ = prev;
    l->next_ = nullptr;
    if (prev) prev->next_ = l;
    prev = l;
  }
  list->first = listeners.front();
  list->last = listeners.back();
}

namespace {
// The steps of the server init this thread runs through mzComModuleServerInitSteps.
struct initStepsS {
  mzComServerInitStepF step;
  void* context;
};
thread_local const initStepsS* initSteps = nullptr;
}  // namespace

void serverInitBroadcast(mzComServerStateListS* list) {
  mzCriticalSectionLockC guard(list->lock);
  if (loadState(list) != 0) return;
  storeState(list, 1);
  sortAndRelink(list);
  list->initCursor = list->first;
  // Only this walk's steps are told, not those of a broadcast a listener starts.
  const initStepsS* steps = std::exchange(initSteps, nullptr);
  bool stepped = false;
  int32_t stepPriority = 0;
  while (mzComServerStateEventC* listener = list->initCursor) {
    if (steps && (!stepped || listener->priority_ != stepPriority)) {
      stepped = true;
      stepPriority = listener->priority_;
      // Told with the lock released, as a listener is called; the cursor is read again after it,
      // since the listener may have gone meanwhile (its unlinking moves the cursor on).
      guard.unlock();
      steps->step(steps->context, stepPriority);
      guard.relock();
      continue;
    }
    list->initCursor = listener->next_;
    callUnlocked(list, guard, listener, serverInitCall, [](mzComServerStateEventC* l) { l->serverInit(); });
  }
  storeState(list, 2);
  list->initCursor = nullptr;
}

void serverDoneBroadcast(mzComServerStateListS* list) {
  mzCriticalSectionLockC guard(list->lock);
  if (loadState(list) == 0) return;
  storeState(list, 0);
  sortAndRelink(list);
  list->doneCursor = list->last;
  while (mzComServerStateEventC* listener = list->doneCursor) {
    list->doneCursor = listener->prev_;
    callUnlocked(list, guard, listener, serverDoneCall, [](mzComServerStateEventC* l) { l->serverDone(); });
  }
  list->doneCursor = nullptr;
}

void mzComModuleServerInit() { serverInitBroadcast(mzComModuleServerStateList()); }

void serverInitBroadcastSteps(mzComServerStateListS* list, mzComServerInitStepF step, void* context) {
  const initStepsS steps{step, context};
  const initStepsS* outer = std::exchange(initSteps, step ? &steps : nullptr);
  struct restoreS {
    const initStepsS* outer;
    ~restoreS() { initSteps = outer; }
  } restore{outer};
  serverInitBroadcast(list);
}

void mzComModuleServerInitSteps(mzComServerInitStepF step, void* context) {
  serverInitBroadcastSteps(mzComModuleServerStateList(), step, context);
}

void mzComModuleServerDone() { serverDoneBroadcast(mzComModuleServerStateList()); }
