// Message boxes for headless runs: a box never blocks. Its caption and text go to standard error
// as one block, and the answer is the button that the setting QUIL_MESSAGEBOX_ANSWER names:
//   unset or "default"  the default button of the box (MB_DEFBUTTON1 to 3 of its buttons)
//   "ok", "cancel", "abort", "retry", "ignore", "yes", "no"  that button, when the box has it,
//                       otherwise the default button
// The setting is read at every call.
#pragma once

#include <string>
#include <vector>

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
