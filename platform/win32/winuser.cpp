/*
 * Answers message boxes at once instead of drawing them. Both entry points bring their texts to
 * wide strings and pass them to one routine, which picks the answer, writes the box to standard
 * error and, while capturing is on, records it. The capture switches and the record are shared by
 * all threads under one mutex, so capturing must be on before a box that is to be recorded.
 */
#include "win32/winuser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "win32/localtext.h"

namespace {

struct BoxState {
  std::mutex mutex;
  bool capture = false;
  bool quiet = false;
  std::vector<win32::MessageBoxRecord> shown;
};

// Never deleted, so a box shown from a static destructor at exit still finds the mutex and the
// record alive.
BoxState& state() {
  static BoxState* s = new BoxState();
  return *s;
}

// The buttons of a box type, left to right.
std::vector<int> buttonsOf(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    // MB_OK and unknown types land here, so the list is never empty and answerFor can index it.
    default:
      return {IDOK};
  }
}

int answerFor(UINT type) {
  const std::vector<int> buttons = buttonsOf(type);
  // MB_YESNO with MB_DEFBUTTON2 gives index 1, IDNO; with MB_DEFBUTTON3 index 2 lies past the two
  // buttons and falls back to IDYES.
  size_t defaultIndex = (type >> 8) & 0xF;
  if (defaultIndex >= buttons.size()) defaultIndex = 0;
  const int fallback = buttons[defaultIndex];
  const char* setting = std::getenv("QUIL_MESSAGEBOX_ANSWER");
  if (!setting || !*setting) return fallback;
  static const struct {
    const char* name;
    int answer;
  } names[] = {{"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
               {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};
  // "cancel" on an MB_YESNO box matches an entry but no button, so the default button stands, as
  // for an unknown word.
  for (const auto& entry : names) {
    if (strcasecmp(setting, entry.name) != 0) continue;
    for (int button : buttons) {
      if (button == entry.answer) return button;
    }
  }
  return fallback;
}

const char* iconWord(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR:
      return "error";
    case MB_ICONQUESTION:
      return "question";
    case MB_ICONWARNING:
      return "warning";
    case MB_ICONINFORMATION:
      return "information";
    default:
      return "message";
  }
}

int show(std::wstring text, std::wstring caption, UINT type) {
  const int answer = answerFor(type);
  BoxState& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  // Quiet counts only while capturing, so a box is always printed, recorded or both.
  if (!s.quiet || !s.capture) {
    std::fprintf(stderr, "[%s box] %s\n%s\n[answer %d]\n", iconWord(type),
                 win32::localFromWide(caption).c_str(), win32::localFromWide(text).c_str(), answer);
    std::fflush(stderr);
  }
  // The strings are moved from here, so this must follow the printing.
  if (s.capture) s.shown.push_back({std::move(caption), std::move(text), type, answer});
  return answer;
}

}  // namespace

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  return show(win32::wideFromLocal(text), caption ? win32::wideFromLocal(caption) : std::wstring(L"Error"),
              type);
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
  return show(text ? std::wstring(text) : std::wstring(),
              caption ? std::wstring(caption) : std::wstring(L"Error"), type);
}

namespace win32 {

void setMessageBoxCapture(bool capture, bool quiet) {
  BoxState& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  s.capture = capture;
  s.quiet = quiet;
  // Switching capture off drops boxes not yet taken.
  if (!capture) s.shown.clear();
}

std::vector<MessageBoxRecord> takeShownMessageBoxes() {
  BoxState& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  std::vector<MessageBoxRecord> out;
  out.swap(s.shown);
  return out;
}

}  // namespace win32
