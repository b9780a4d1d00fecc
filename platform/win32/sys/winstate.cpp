// The process-wide part of the headless desktop: the window table, the foreground window and its
// lock, and the record of synthesised key events. Lives in quilwin32sys.so, which every module of
// the process shares.

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "win32/winuser.h"

namespace {

constexpr size_t keyEventsKept = 1024;

struct windowS {
  HWND handle;
  DWORD thread;
  LONG style;
  HWND owner;
};

// Never destroyed: modules may still ask from their static destructors while the process ends.
struct desktopS {
  std::mutex lock;
  std::vector<windowS> windows;
  uintptr_t nextHandle = 0x10000;
  HWND foreground = nullptr;
  bool foregroundLocked = false;
  std::vector<DWORD> keyEvents;
};
desktopS& desktop() {
  static desktopS* const d = new desktopS;
  return *d;
}

const windowS* find(const desktopS& d, HWND window) {
  for (const windowS& entry : d.windows)
    if (entry.handle == window) return &entry;
  return nullptr;
}

// The kernel's id of the calling thread, as GetCurrentThreadId of the static part answers it.
DWORD currentThread() { return static_cast<DWORD>(syscall(SYS_gettid)); }

}  // namespace

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM parameter) {
  if (!proc) return FALSE;
  std::vector<HWND> windows;
  {
    desktopS& d = desktop();
    std::lock_guard<std::mutex> guard(d.lock);
    for (const windowS& entry : d.windows)
      if (entry.thread == threadId) windows.push_back(entry.handle);
  }
  // The callback runs outside the lock: it may ask about the windows it is given.
  if (windows.empty()) return FALSE;
  for (HWND window : windows)
    if (!proc(window, parameter)) return FALSE;
  return TRUE;
}

LONG GetWindowLongW(HWND window, int index) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  const windowS* entry = find(d, window);
  return entry && index == GWL_STYLE ? entry->style : 0;
}

HWND GetWindow(HWND window, UINT command) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  const windowS* entry = find(d, window);
  return entry && command == GW_OWNER ? entry->owner : nullptr;
}

BOOL IsWindow(HWND window) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  return find(d, window) ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND window) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  if (!find(d, window) || d.foregroundLocked) return FALSE;
  d.foreground = window;
  return TRUE;
}

HWND GetForegroundWindow() {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  return d.foreground;
}

void keybd_event(BYTE key, BYTE, DWORD flags, ULONG_PTR) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  // The record keeps the latest events only, so a long run that nobody reads stays bounded.
  if (d.keyEvents.size() >= keyEventsKept) d.keyEvents.erase(d.keyEvents.begin());
  d.keyEvents.push_back(key | (flags << 8));
  d.foregroundLocked = false;
}

HWND QuilWinCreateWindow(LONG style, HWND owner) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  const HWND handle = reinterpret_cast<HWND>(d.nextHandle);
  d.nextHandle += 0x10;
  d.windows.push_back({handle, currentThread(), style, owner});
  return handle;
}

BOOL QuilWinDestroyWindow(HWND window) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  auto it =
      std::find_if(d.windows.begin(), d.windows.end(), [&](const windowS& w) { return w.handle == window; });
  if (it == d.windows.end()) return FALSE;
  d.windows.erase(it);
  if (d.foreground == window) d.foreground = nullptr;
  return TRUE;
}

void QuilWinSetForegroundLock(BOOL locked) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  d.foregroundLocked = locked != FALSE;
}

UINT QuilWinTakeKeyEvents(DWORD* events, UINT capacity) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  const UINT count = static_cast<UINT>(d.keyEvents.size());
  for (UINT k = 0; k < count && k < capacity && events; ++k) events[k] = d.keyEvents[k];
  d.keyEvents.clear();
  return count;
}
