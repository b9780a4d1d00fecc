// Message boxes for headless runs: a box never blocks. Its caption and text go to standard error
// as one block, and the answer is the button that the setting QUIL_MESSAGEBOX_ANSWER names:
//   unset or "default"  the default button of the box (MB_DEFBUTTON1 to 3 of its buttons)
//   "ok", "cancel", "abort", "retry", "ignore", "yes", "no"  that button, when the box has it,
//                       otherwise the default button
// The setting is read at every call.
#pragma once

#include <string>
#include <vector>

#include "win32/objbase.h"
#include "win32/winbase.h"

using HWND = void*;

// Buttons.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
// Icons and modality: accepted and written as a word before the caption.
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// 8-bit texts are the local form (UTF-8). Null text or caption count as empty; a null caption is
// written as "Error", as Windows does. The owner window is ignored.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Control interface for tests: with capturing on, every box shown is recorded (and still written
// to standard error unless quiet is set).
namespace win32 {
struct MessageBoxRecord {
  std::wstring caption;
  std::wstring text;
  UINT type;
  int answer;
};
void setMessageBoxCapture(bool capture, bool quiet = false);
// The boxes recorded since the last call; the record is emptied.
std::vector<MessageBoxRecord> takeShownMessageBoxes();
}  // namespace win32

// Windows of a headless desktop: a table of windows that tests fill through the control interface
// below (no window is ever drawn). Each window belongs to the thread that created it and has a
// style (WS_VISIBLE) and an owner (a dialog's main window; null for none). The table, the
// foreground window and the synthesised input are process-wide (quilwin32sys.so).
using LPARAM = intptr_t;
using ULONG_PTR = uintptr_t;
using WNDENUMPROC = BOOL (*)(HWND window, LPARAM parameter);
constexpr LONG WS_VISIBLE = 0x10000000;
constexpr int GWL_STYLE = -16;
constexpr UINT GW_OWNER = 4;
constexpr BYTE VK_SHIFT = 0x10;
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;

// Calls proc for each window of the thread, in the order they were created, until it answers
// FALSE. TRUE when proc answered TRUE for every window; FALSE when it stopped the walk or the
// thread has no window.
QUILWIN32_SYS_API BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM parameter);
// GWL_STYLE: the window's style; 0 for another index or a window that does not exist.
QUILWIN32_SYS_API LONG GetWindowLongW(HWND window, int index);
// GW_OWNER: the window's owner; null for another command, no owner, or no such window.
QUILWIN32_SYS_API HWND GetWindow(HWND window, UINT command);
QUILWIN32_SYS_API BOOL IsWindow(HWND window);
// Makes the window the foreground window. FALSE for a window that does not exist, and while the
// foreground lock is on: as on Windows, a process may take the foreground only after input has
// reached it, and synthesised input (keybd_event) lifts the lock.
QUILWIN32_SYS_API BOOL SetForegroundWindow(HWND window);
QUILWIN32_SYS_API HWND GetForegroundWindow();
// Synthesises a key press (flags 0) or release (KEYEVENTF_KEYUP); recorded for tests.
QUILWIN32_SYS_API void keybd_event(BYTE key, BYTE scan, DWORD flags, ULONG_PTR extra);

// Screen coordinates: the cursor (at 0, 0 until moved; the drag loop of oleidl.h moves it too)
// and window rectangles (empty at 0, 0 until a test sets one; right and bottom lie outside the
// window, as on Windows).
struct POINT {
  LONG x;
  LONG y;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
// FALSE for a null point.
QUILWIN32_SYS_API BOOL GetCursorPos(POINT* point);
QUILWIN32_SYS_API BOOL SetCursorPos(int x, int y);
// FALSE for a null rectangle or a window that does not exist.
QUILWIN32_SYS_API BOOL GetWindowRect(HWND window, RECT* rect);

// Thread message queues: one per thread id, made by the first message posted to it. No window
// has a window procedure, so DispatchMessageW records the message (QuilWinTakeDispatchedMessages)
// and answers 0; TranslateMessage makes no character messages and answers FALSE.
using WPARAM = uintptr_t;
using LRESULT = intptr_t;
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT WM_USER = 0x0400;
// Appends the message to the thread's queue; FALSE for thread id 0.
QUILWIN32_SYS_API BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// The oldest message of the calling thread's queue within the filter (window null: any;
// first and last 0: any), removed with PM_REMOVE; FALSE at once when there is none.
QUILWIN32_SYS_API BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove);
QUILWIN32_SYS_API BOOL TranslateMessage(const MSG* message);
QUILWIN32_SYS_API LRESULT DispatchMessageW(const MSG* message);

// Control interface of the window table, for tests.
// A new window of the calling thread.
QUILWIN32_SYS_API HWND QuilWinCreateWindow(LONG style, HWND owner);
// Removes the window (and the foreground mark, when it has it); FALSE when it does not exist.
QUILWIN32_SYS_API BOOL QuilWinDestroyWindow(HWND window);
// Places the window on the screen; FALSE when it does not exist.
QUILWIN32_SYS_API BOOL QuilWinSetWindowRect(HWND window, const RECT* rect);
// Switches the foreground lock on or off (it starts off).
QUILWIN32_SYS_API void QuilWinSetForegroundLock(BOOL locked);
// The key events synthesised since the last call (the latest 1024 of them), oldest first, as
// key | flags << 8 (at most capacity of them are copied); answers their number. The record is
// emptied.
QUILWIN32_SYS_API UINT QuilWinTakeKeyEvents(DWORD* events, UINT capacity);
// The messages dispatched since the last call, oldest first (at most capacity of them are
// copied); answers their number. The record is emptied.
QUILWIN32_SYS_API UINT QuilWinTakeDispatchedMessages(MSG* messages, UINT capacity);
