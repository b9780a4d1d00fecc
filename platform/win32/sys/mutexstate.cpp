// Mutexes, with the process-wide table of their names: lives in quilwin32sys.so, which every
// module of the process shares, so that one name is one mutex for all of them.

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "win32/countedWait.h"
#include "win32/handles.h"
#include "win32/synchapi.h"

namespace {

// The kernel's id of the calling thread, as GetCurrentThreadId of the static part answers it.
DWORD currentThread() { return static_cast<DWORD>(syscall(SYS_gettid)); }

struct mutexObjectS;

// Never destroyed: modules may still close handles from their static destructors while the
// process ends.
struct mutexTableS {
  std::mutex lock;
  std::map<std::wstring, mutexObjectS*> named;
  // Every mutex alive, so that ReleaseMutex tells a mutex from another kernel object.
  std::set<const win32::KernelObject*> alive;
};
mutexTableS& table() {
  static mutexTableS* const t = new mutexTableS;
  return *t;
}

struct mutexObjectS final : win32::KernelObject {
  std::wstring name;  // empty: unnamed
  std::mutex lock;
  std::condition_variable released;
  win32::countedWaitC waiters;
  DWORD owner = 0;
  unsigned depth = 0;

  bool waitFor(DWORD milliseconds) override {
    std::unique_lock<std::mutex> held(lock);
    const DWORD self = currentThread();
    if (owner != self) {
      const auto isFree = [this] { return owner == 0; };
      if (!isFree() && (milliseconds == 0 || !waiters.wait(held, released, isFree, milliseconds)))
        return false;
      owner = self;
    }
    ++depth;
    return true;
  }

  ~mutexObjectS() override {
    mutexTableS& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.alive.erase(this);
    // A new mutex may have taken the name while this one's last handle was closing.
    if (!name.empty()) {
      const auto entry = t.named.find(name);
      if (entry != t.named.end() && entry->second == this) t.named.erase(entry);
    }
  }
};

// A reference more of a mutex whose count has not yet fallen to 0 (a last handle closing).
bool addReference(mutexObjectS& object) {
  int count = object.references.load(std::memory_order_relaxed);
  while (count > 0)
    if (object.references.compare_exchange_weak(count, count + 1, std::memory_order_relaxed)) return true;
  return false;
}

// The named mutex with one reference more, or a new one; existed: whether it was there.
mutexObjectS* openNamed(const std::wstring& name, bool& existed) {
  mutexTableS& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  const auto entry = t.named.find(name);
  existed = entry != t.named.end() && addReference(*entry->second);
  if (existed) return entry->second;
  auto* made = new mutexObjectS;
  made->name = name;
  t.named[name] = made;
  t.alive.insert(made);
  return made;
}

}  // namespace

HANDLE QuilSysCreateMutex(BOOL initialOwner, LPCWSTR name, BOOL* existed) {
  mutexObjectS* object = nullptr;
  bool known = false;
  if (name && *name) {
    object = openNamed(name, known);
  } else {
    object = new mutexObjectS;
    std::lock_guard<std::mutex> guard(table().lock);
    table().alive.insert(object);
  }
  if (initialOwner && !known) (void)object->waitFor(0);
  if (existed) *existed = known ? TRUE : FALSE;
  return static_cast<win32::KernelObject*>(object);
}

DWORD QuilSysReleaseMutex(HANDLE handle) {
  mutexObjectS* object = nullptr;
  {
    mutexTableS& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    // A handle of another kind is never taken for a mutex.
    if (handle && t.alive.count(static_cast<const win32::KernelObject*>(handle)))
      object = static_cast<mutexObjectS*>(static_cast<win32::KernelObject*>(handle));
  }
  if (!object) return ERROR_INVALID_HANDLE;
  std::lock_guard<std::mutex> guard(object->lock);
  if (object->owner != currentThread() || object->depth == 0) return ERROR_NOT_OWNER;
  if (--object->depth == 0) {
    object->owner = 0;
    object->released.notify_one();
  }
  return 0;
}

BOOL QuilSysAwaitMutexWaiters(LPCWSTR name, LONG count, DWORD milliseconds) {
  if (!name || !*name) return FALSE;
  bool existed = false;
  mutexObjectS* object = openNamed(name, existed);
  bool reached = false;
  {
    std::unique_lock<std::mutex> held(object->lock);
    reached = object->waiters.await(held, count, milliseconds);
  }
  win32::release(object);
  return reached ? TRUE : FALSE;
}
