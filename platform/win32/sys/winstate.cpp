// The process-wide part of the headless desktop: the window table (with the windows' rectangles
// and drop targets), the foreground window and its lock, the record of synthesised key events,
// the cursor and the scripted drag loop. Lives in quilwin32sys.so, which every module of
// the process shares.

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "win32/oleidl.h"
#include "win32/winuser.h"

namespace {

constexpr size_t keyEventsKept = 1024;

struct windowS {
  HWND handle;
  DWORD thread;
  LONG style;
  HWND owner;
  RECT rect{0, 0, 0, 0};
  // Registered with RegisterDragDrop; one reference held.
  IDropTarget* target = nullptr;
};

// Never destroyed: modules may still ask from their static destructors while the process ends.
struct desktopS {
  std::mutex lock;
  std::vector<windowS> windows;
  uintptr_t nextHandle = 0x10000;
  HWND foreground = nullptr;
  bool foregroundLocked = false;
  std::vector<DWORD> keyEvents;
  POINT cursor{0, 0};
  std::deque<QuilOleDragStepS> dragSteps;
  std::map<DWORD, std::deque<MSG>> queues;
  std::vector<MSG> dispatched;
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
windowS* find(desktopS& d, HWND window) {
  return const_cast<windowS*>(find(static_cast<const desktopS&>(d), window));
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
  d.windows.push_back({handle, currentThread(), style, owner, {0, 0, 0, 0}, nullptr});
  return handle;
}

BOOL QuilWinDestroyWindow(HWND window) {
  IDropTarget* target = nullptr;
  {
    desktopS& d = desktop();
    std::lock_guard<std::mutex> guard(d.lock);
    auto it = std::find_if(d.windows.begin(), d.windows.end(),
                           [&](const windowS& w) { return w.handle == window; });
    if (it == d.windows.end()) return FALSE;
    target = it->target;
    d.windows.erase(it);
    if (d.foreground == window) d.foreground = nullptr;
  }
  // Released outside the lock: the target may ask about windows as it goes.
  if (target) target->Release();
  return TRUE;
}

BOOL QuilWinSetWindowRect(HWND window, const RECT* rect) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  windowS* entry = find(d, window);
  if (!entry || !rect) return FALSE;
  entry->rect = *rect;
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  const windowS* entry = find(d, window);
  if (!entry || !rect) return FALSE;
  *rect = entry->rect;
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  *point = d.cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  d.cursor = POINT{x, y};
  return TRUE;
}

HRESULT RegisterDragDrop(HWND window, IDropTarget* target) {
  if (!target) return E_INVALIDARG;
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  windowS* entry = find(d, window);
  if (!entry) return DRAGDROP_E_INVALIDHWND;
  if (entry->target) return DRAGDROP_E_ALREADYREGISTERED;
  target->AddRef();
  entry->target = target;
  return S_OK;
}

HRESULT RevokeDragDrop(HWND window) {
  IDropTarget* target = nullptr;
  {
    desktopS& d = desktop();
    std::lock_guard<std::mutex> guard(d.lock);
    windowS* entry = find(d, window);
    if (!entry) return DRAGDROP_E_INVALIDHWND;
    if (!entry->target) return DRAGDROP_E_NOTREGISTERED;
    target = entry->target;
    entry->target = nullptr;
  }
  target->Release();
  return S_OK;
}

void QuilOleScriptDrag(const QuilOleDragStepS* steps, UINT count) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  for (UINT k = 0; steps && k < count; ++k) d.dragSteps.push_back(steps[k]);
}

UINT QuilOleDragStepsLeft() {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  return static_cast<UINT>(d.dragSteps.size());
}

void QuilOleClearDrag() {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  d.dragSteps.clear();
}

namespace {

// The next scripted step, with the cursor moved to it; false when the script has run out.
bool takeDragStep(QuilOleDragStepS& step) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  if (d.dragSteps.empty()) return false;
  step = d.dragSteps.front();
  d.dragSteps.pop_front();
  d.cursor = POINT{step.x, step.y};
  return true;
}

// The drop target of the topmost window whose rectangle holds the point (edges right and bottom
// outside), with one reference for the caller; null when that window has none or no window holds
// the point.
IDropTarget* targetAt(LONG x, LONG y) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  for (auto it = d.windows.rbegin(); it != d.windows.rend(); ++it) {
    const RECT& r = it->rect;
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    if (it->target) it->target->AddRef();
    return it->target;
  }
  return nullptr;
}

}  // namespace

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD* effect) {
  if (!data || !source || !effect) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  if (QuilComInitCount() == 0) return CO_E_NOTINITIALIZED;
  QuilOleDragStepS step{};
  while (takeDragStep(step)) {
    const HRESULT answer = source->QueryContinueDrag(step.escapePressed, step.keyState);
    if (answer == DRAGDROP_S_CANCEL) return DRAGDROP_S_CANCEL;
    if (FAILED(answer)) return answer;
    if (answer != DRAGDROP_S_DROP) {
      // The loop goes on; the source chooses the cursor (its answer changes nothing headless).
      (void)source->GiveFeedback(allowedEffects);
      continue;
    }
    IDropTarget* target = targetAt(step.x, step.y);
    if (!target) return DRAGDROP_S_DROP;
    DWORD chosen = allowedEffects;
    const HRESULT dropped = target->Drop(data, step.keyState, POINTL{step.x, step.y}, &chosen);
    target->Release();
    if (FAILED(dropped)) return dropped;
    *effect = chosen;
    return DRAGDROP_S_DROP;
  }
  // No user will press a key any more: a headless drag must not wait for one.
  return DRAGDROP_S_CANCEL;
}

void QuilWinSetForegroundLock(BOOL locked) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  d.foregroundLocked = locked != FALSE;
}

namespace {
// Copies at most capacity entries of a record to out and empties it; answers how many it held.
template <class T>
UINT takeRecord(std::vector<T> desktopS::*record, T* out, UINT capacity) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  std::vector<T>& kept = d.*record;
  const UINT count = static_cast<UINT>(kept.size());
  for (UINT k = 0; k < count && k < capacity && out; ++k) out[k] = kept[k];
  kept.clear();
  return count;
}
}  // namespace

UINT QuilWinTakeKeyEvents(DWORD* events, UINT capacity) {
  return takeRecord(&desktopS::keyEvents, events, capacity);
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  if (threadId == 0) return FALSE;
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  d.queues[threadId].push_back(MSG{nullptr, message, wParam, lParam, 0, d.cursor});
  return TRUE;
}

BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  const auto queue = d.queues.find(currentThread());
  if (queue == d.queues.end()) return FALSE;
  for (auto it = queue->second.begin(); it != queue->second.end(); ++it) {
    if (window && it->hwnd != window) continue;
    if ((first || last) && (it->message < first || it->message > last)) continue;
    if (message) *message = *it;
    if (remove & PM_REMOVE) queue->second.erase(it);
    return TRUE;
  }
  return FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* message) {
  if (!message) return 0;
  desktopS& d = desktop();
  std::lock_guard<std::mutex> guard(d.lock);
  d.dispatched.push_back(*message);
  return 0;
}

UINT QuilWinTakeDispatchedMessages(MSG* messages, UINT capacity) {
  return takeRecord(&desktopS::dispatched, messages, capacity);
}
