// What the stand-in session shows its user and what the user answers: the text folder, messages,
// menus, macros, raster files of windows, mouse picks and highlights. The answers a user would
// give come from the control's queues; everything shown is journaled.
#include <cmath>
#include <cstdarg>
#include <deque>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cad/automation/autoViewFiles.h"
#include "cad/proe/proeStandin.h"
#include "cad/proe/proetoolkitUser.h"

namespace proe {

namespace {

// One queued mouse click. ProMousePickGet tests the button as a bit mask, so one call can accept
// several buttons.
struct pickS {
  ProMouseButton button = PRO_LEFT_BUTTON;
  double position[3]{};
};

// The session's user side; the stand-in's lock guards it.
struct userS {
  // Unset until setApplTextPath gives a folder; ProToolkitApplTextPathGet then answers
  // PRO_TK_E_NOT_FOUND.
  std::optional<std::string> textFolder;
  // Each answer the choice's text, or none for a menu left without a choice.
  std::deque<std::optional<std::u16string>> menuAnswers;
  // The texts of the last choice and the pointers handed out to them.
  std::vector<std::u16string> chosen;
  // These point into the texts of chosen and end with a null, so they must be rebuilt whenever
  // chosen changes.
  std::vector<char16_t*> chosenPointers;
  // Grows with each ProMacroLoad until ProMacroExecute empties it.
  std::vector<std::u16string> macros;
  std::deque<pickS> picks;
};

// Takes no lock itself; the functions that fill the queues lock before they call it. The state is
// built on first use, so it does not depend on the order in which static objects of other files
// are initialized.
userS& user() {
  static userS state;
  return state;
}

// A list of wide texts as the journal shows it: ["a" "b"].
std::string listText(const std::vector<std::u16string>& texts) {
  const standinC& standin = standinC::get();
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i) out += (i ? " " : "") + standin.text(texts[i]);
  return out + "]";
}

// The folder as the session names it, ended by "/".
std::string folderText(std::string folder) {
  // An empty folder stays empty, since adding "/" would turn it into the root folder.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

// Drops the queued answers, picks and macros together with the text folder. Pointers handed out by
// ProMenuStringsSelect are invalid afterwards.
void resetUser() { user() = {}; }

// A null or empty folder clears the setting rather than storing an empty path.
void setApplTextPath(const char* folder) {
  std::lock_guard guard(standinC::get().lock());
  if (folder && *folder)
    user().textFolder = folderText(folder);
  else
    user().textFolder.reset();
}

// A null choice queues a menu closed without a choice, which ProMenuStringsSelect answers with
// success and a count of 0. That differs from an empty queue, which it answers with
// PRO_TK_USER_ABORT.
void addMenuAnswer(const char* choice) {
  std::lock_guard guard(standinC::get().lock());
  if (choice)
    user().menuAnswers.emplace_back(wide(choice));
  else
    user().menuAnswers.emplace_back(std::nullopt);
}

void addMousePick(ProMouseButton button, double x, double y, double z) {
  std::lock_guard guard(standinC::get().lock());
  user().picks.push_back({button, {x, y, z}});
}

}  // namespace proe

using proe::standinC;

ProError ProToolkitApplTextPathGet(ProPath path) {
  standinC& standin = standinC::get();
  return standin.call("ProToolkitApplTextPathGet", "", [&](std::string& outputs) -> ProError {
    if (!path) return PRO_TK_BAD_INPUTS;
    const std::optional<std::string>& folder = proe::user().textFolder;
    if (!folder) return PRO_TK_E_NOT_FOUND;
    // path is a pointer inside this function, so the buffer's length has to come from the type
    // ProPath: 260 characters, terminator included.
    const ProError status = proe::copyOut(proe::wide(*folder), path, std::size(ProPath{}));
    if (status == PRO_TK_NO_ERROR) outputs = "-> " + standin.path(*folder);
    return status;
  });
}

// The message file is not opened; the call needs only that file and key are not null. The caller
// must pass one const char* for each "%0s" in the key, because the loop reads that many and cannot
// tell when they run out.
ProError ProMessageDisplay(const char16_t* file, const char* key, ...) {
  standinC& standin = standinC::get();
  // A std::string must not be built from a null pointer, so a null key becomes an empty text here
  // and is refused in the lambda.
  const std::string keyText = key ? key : "";
  std::string arguments =
      standin.path(proe::utf8(proe::wideArgument(file))) + ", " + standin.text(proe::wide(keyText));
  // Each "%0s" of the key takes one 8-bit text.
  va_list texts;
  va_start(texts, key);
  // A key such as "%0s of %0s" reads two texts; the search goes on 3 characters after each match.
  // Other format marks consume no argument.
  for (size_t at = keyText.find("%0s"); at != std::string::npos; at = keyText.find("%0s", at + 3)) {
    const char* text = va_arg(texts, const char*);
    arguments += ", " + (text ? standin.text(proe::wide(text)) : std::string("NULL"));
  }
  // The texts are collected before the call because the lambda has no variable arguments of its
  // own to read.
  va_end(texts);
  return standin.call("ProMessageDisplay", arguments, [&](std::string&) -> ProError {
    return file && key ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
  });
}

// The answer comes from the front of the queue and is not compared with the offered options.
// maxCount is only required to be at least 1.
ProError ProMenuStringsSelect(const char16_t* title, char16_t** options, int maxCount, char16_t** help,
                              char16_t*** selected, int* count) {
  standinC& standin = standinC::get();
  std::vector<std::u16string> offered, helps;
  // The options end at a null pointer or at an empty text. help is read at the same indexes, so it
  // needs an entry for each option.
  for (int i = 0; options && options[i] && options[i][0]; ++i) {
    offered.emplace_back(options[i]);
    if (help) helps.push_back(proe::wideArgument(help[i]));
  }
  const std::string arguments = standin.text(proe::wideArgument(title)) + ", " + proe::listText(offered) +
                                ", " + (help ? proe::listText(helps) : std::string("NULL")) + ", " +
                                std::to_string(maxCount);
  return standin.call("ProMenuStringsSelect", arguments, [&](std::string& outputs) -> ProError {
    if (!options || !selected || !count || maxCount < 1) return PRO_TK_BAD_INPUTS;
    proe::userS& state = proe::user();
    if (state.menuAnswers.empty()) return PRO_TK_USER_ABORT;
    // Copied, because pop_front destroys the queued element.
    const std::optional<std::u16string> answer = state.menuAnswers.front();
    state.menuAnswers.pop_front();
    state.chosen.clear();
    if (answer) state.chosen.push_back(*answer);
    state.chosenPointers.clear();
    // Pointers are taken only once chosen is complete: a std::u16string may keep a short text
    // inside the object, so a growing vector would move the text and leave earlier pointers
    // dangling. They hold until the next menu answer or resetUser.
    for (std::u16string& text : state.chosen) state.chosenPointers.push_back(text.data());
    // The closing null is added even without a choice, so *selected is then an array holding just
    // a null.
    state.chosenPointers.push_back(nullptr);
    *selected = state.chosenPointers.data();
    *count = static_cast<int>(state.chosen.size());
    outputs = "-> " + proe::listText(state.chosen);
    return PRO_TK_NO_ERROR;
  });
}

// Only queues the macro; ProMacroExecute reports and removes it.
ProError ProMacroLoad(const char16_t* macro) {
  standinC& standin = standinC::get();
  return standin.call("ProMacroLoad", standin.text(proe::wideArgument(macro)), [&](std::string&) -> ProError {
    if (!macro) return PRO_TK_BAD_INPUTS;
    proe::user().macros.emplace_back(macro);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProMacroExecute(void) {
  standinC& standin = standinC::get();
  return standin.call("ProMacroExecute", "", [&](std::string& outputs) -> ProError {
    // The text is made before the list is cleared. After loading a and b the first execution
    // reports ["a" "b"] and a second one [].
    outputs = "-> " + proe::listText(proe::user().macros);
    proe::user().macros.clear();
    return PRO_TK_NO_ERROR;
  });
}

// Writes a real bitmap in one flat colour, sized from width and height times dpi, so callers find
// a file of the expected dimensions without anything being rendered.
ProError ProRasterFileWrite(int window, ProRasterDepth depth, double width, double height, ProDotsPerInch dpi,
                            ProRasterType type, const char16_t* file) {
  standinC& standin = standinC::get();
  const std::string name = proe::utf8(proe::wideArgument(file));
  // A relative name is placed under the session's working directory, not the process's. An empty
  // name stays empty, so the arguments do not show the working directory as the file.
  const std::filesystem::path path = name.empty() || std::filesystem::path(name).is_absolute()
                                         ? std::filesystem::path(name)
                                         : std::filesystem::path(standin.workingDirectory()) / name;
  const std::string arguments = std::to_string(window) + ", " + std::to_string(depth) + ", " +
                                proe::numberText(width) + ", " + proe::numberText(height) + ", " +
                                std::to_string(dpi) + ", " + std::to_string(type) + ", " +
                                standin.path(path.string());
  return standin.call("ProRasterFileWrite", arguments, [&](std::string& outputs) -> ProError {
    const bool knownDpi = dpi == PRORASTERDPI_100 || dpi == PRORASTERDPI_200 || dpi == PRORASTERDPI_300 ||
                          dpi == PRORASTERDPI_400;
    // The finite test has to come before the size test below: comparisons with NaN are false, so a
    // NaN would pass both limits and reach the integer cast, which is undefined for it.
    if (!proe::windowExists(window) || (depth != PRORASTERDEPTH_8 && depth != PRORASTERDEPTH_24) ||
        !knownDpi || type != PRORASTERTYPE_BMP || name.empty() || !std::isfinite(width) ||
        !std::isfinite(height))
      return PRO_TK_BAD_INPUTS;
    // With a dpi value of 100, a width of 8.5 gives 850 columns, while 0.004 gives 0.4, rounds to
    // 0 and is refused. The upper limit also keeps the casts to int32_t in range.
    const double columns = std::round(width * dpi), rows = std::round(height * dpi);
    if (columns < 1 || rows < 1 || columns > 100000 || rows > 100000) return PRO_TK_BAD_INPUTS;
    // A light blue window (light grey in 8 bits).
    const cadauto::bitmapS picture = cadauto::bitmapS::filled(
        static_cast<int32_t>(columns), static_cast<int32_t>(rows), depth, 200, 210, 230);
    std::string error;
    if (!cadauto::writeBitmap(path.string(), picture, error)) return PRO_TK_GENERAL_ERROR;
    outputs = "-> " + std::to_string(picture.width) + " " + std::to_string(picture.height);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProMousePickGet(ProMouseButton expected, ProMouseButton* button, ProPoint3d position) {
  standinC& standin = standinC::get();
  return standin.call("ProMousePickGet", std::to_string(expected), [&](std::string& outputs) -> ProError {
    if (!button || !position) return PRO_TK_BAD_INPUTS;
    // Picks that share no bit with expected are dropped for good, not kept for a later call. With
    // buttons 1 and 4 queued and 4 expected, the first is discarded and the second returned.
    std::deque<proe::pickS>& picks = proe::user().picks;
    while (!picks.empty() && (picks.front().button & expected) == 0) picks.pop_front();
    // Also reached when picks were queued but none matched; the queue is empty by then.
    if (picks.empty()) return PRO_TK_USER_ABORT;
    const proe::pickS pick = picks.front();
    picks.pop_front();
    *button = pick.button;
    for (int i = 0; i < 3; ++i) position[i] = pick.position[i];
    outputs = "-> " + std::to_string(pick.button) + " (" + proe::numberText(pick.position[0]) + " " +
              proe::numberText(pick.position[1]) + " " + proe::numberText(pick.position[2]) + ")";
    return PRO_TK_NO_ERROR;
  });
}

// No highlight is remembered. The call checks that the selection resolves and passes the colour on
// as text, without testing its value.
ProError ProSelectionHighlight(ProSelection selection, ProColortype color) {
  standinC& standin = standinC::get();
  return standin.call("ProSelectionHighlight", proe::selectionText(selection) + ", " + std::to_string(color),
                      [&](std::string&) -> ProError {
                        return proe::selectionOf(selection) ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
                      });
}

// Succeeds for a valid selection whether or not it was highlighted before.
ProError ProSelectionUnhighlight(ProSelection selection) {
  standinC& standin = standinC::get();
  return standin.call("ProSelectionUnhighlight", proe::selectionText(selection),
                      [&](std::string&) -> ProError {
                        return proe::selectionOf(selection) ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
                      });
}
