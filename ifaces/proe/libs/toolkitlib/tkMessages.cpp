// Messages, menus, macros and previews of the session layer.
#include "proe/tkMessages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "QuilCore/loader/mzComFile.h"
#include "QuilCore/loader/mzComTextStream.h"
#include "cad/proe/proetoolkitUser.h"
#include "cad/proe/proetoolkitWindows.h"

namespace {

constexpr size_t menuEntries = 8;

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The UTF-8 bytes of the character starting at text[at] and the UTF-16 units it takes.
size_t utf8Size(const std::u16string& text, size_t at, size_t& units) {
  const char16_t c = text[at];
  units = 1;
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (isHighSurrogate(c) && at + 1 < text.size() && isLowSurrogate(text[at + 1])) {
    units = 2;
    return 4;
  }
  return 3;
}

// The next message line taken from the front of rest: up to and including a line feed among the
// first 76 characters, else 76 characters and an added line feed; cut at a character boundary
// when its UTF-8 form and terminator would not fit the buffer.
std::string takeMessageLine(std::u16string& rest) {
  const size_t feed = rest.find(u'\n');
  const bool endsAtFeed = feed != std::u16string::npos && feed < static_cast<size_t>(messageLineCharacters);
  const size_t wanted = endsAtFeed ? feed : std::min(rest.size(), static_cast<size_t>(messageLineCharacters));
  // Room for the text: the buffer less the line feed and the terminator.
  const size_t room = static_cast<size_t>(messageLineBytes) - 2;
  size_t taken = 0, bytes = 0;
  while (taken < wanted) {
    size_t units = 0;
    const size_t size = utf8Size(rest, taken, units);
    if (bytes + size > room || taken + units > wanted) break;
    bytes += size;
    taken += units;
  }
  const bool whole = taken == wanted;
  std::string line = mzComStringC::fromUtf16(rest.data(), static_cast<int32_t>(taken)).toUtf8() + "\n";
  // The line feed that ended the line goes with it; a cut line leaves the rest, feed included.
  rest.erase(0, taken + (whole && endsAtFeed ? 1 : 0));
  return line;
}

}  // namespace

void DisplayProMessage(const mzComStringC& text) {
  ProPath langPathStr{};
  (void)tkCheckedCall("ProToolkitApplTextPathGet(langPathStr)",
                      [&] { return ProToolkitApplTextPathGet(langPathStr); });
  mzLogMessage(text);
  std::u16string rest = text.toUtf16();
  while (!rest.empty()) {
    const std::string bytes = takeMessageLine(rest);
    char line[messageLineBytes]{};
    std::memcpy(line, bytes.data(), std::min(bytes.size(), sizeof line - 1));
    (void)tkLoggedCall("ProMessageDisplay(langPathStr,\"QUILMAR %0s\",line)",
                       [&] { return ProMessageDisplay(langPathStr, "QUILMAR %0s", line); });
  }
}

void ShowInfoMessage(const mzComStringC& text) { DisplayProMessage(text); }

void ShowErrorMessage(const mzComStringC& text) {
  (void)QuilCadComm::DisplayMessage(text);
  DisplayProMessage("Error: " + text);
}

int32_t SelectFromList(const mzComStringC& topic, const std::vector<mzComStringC>& entries,
                       const std::vector<mzComStringC>& descriptions) {
  return tkTraceScope("SelectFromList(topic, entries, descriptions)", [&]() -> int32_t {
    ProName menuTitle{};
    StringToProName(topic, menuTitle);
    const size_t n = std::min(entries.size(), menuEntries);
    const bool described = descriptions.size() == entries.size();
    ProName names[menuEntries + 1]{};
    ProLine lines[menuEntries + 1]{};
    char16_t* options[menuEntries + 1]{};
    char16_t* descs[menuEntries + 1]{};
    for (size_t i = 0; i < n; ++i) {
      StringToProName(entries[i], names[i]);
      StringToProLine(described ? descriptions[i] : entries[i], lines[i]);
      options[i] = names[i];
      descs[i] = lines[i];
    }
    // The empty name ends the options.
    options[n] = names[n];
    descs[n] = lines[n];
    char16_t** selected = nullptr;
    int nSelected = 0;
    if (tkCheckedCall("error = ProMenuStringsSelect(menuTitle, options, 1, descs, &selected, &nSelected)",
                      [&] {
                        return ProMenuStringsSelect(menuTitle, options, 1, descs, &selected, &nSelected);
                      }) != PRO_TK_NO_ERROR)
      return -1;
    if (nSelected != 1 || !selected || !selected[0]) return -1;
    const std::string chosen = mzComStringC::fromUtf16(selected[0]).toStdString();
    for (size_t i = 0; i < n; ++i)
      if (mzComStringC::fromUtf16(names[i]).toStdString() == chosen) return static_cast<int32_t>(i);
    return -1;
  });
}

int32_t loadMacroSubString(const mzComStringC& fName, const mzComStringC& sub, bool forceExec) {
  return tkTraceScope("loadMacroSubString(fName,sub,forceExec)", [&]() -> int32_t {
    mzLogMessage(fName);
    // The macro is one line of commands separated by ";" ("#" starts a menu command): a substitute
    // holding either, or a line break, would add commands of its own.
    if (sub.contains(';') || sub.contains('#') || sub.contains('\n') || sub.contains('\r')) {
      mzLogMessage("macro substitute refused:" + sub);
      return PRO_TK_BAD_INPUTS;
    }
    mzComFileC file(fName);
    if (!file.open(1)) {
      mzLogMessage("could not open file :" + fName);
      return -1;
    }
    mzLogMessage("file open");
    mzComStringC macro;
    {
      mzComTextStreamC stream(file);
      macro = stream.readAll();
    }
    file.close();
    macro.replace("\r", "", mzComStringC::caseSensitive);
    macro.replace("\n", "", mzComStringC::caseSensitive);
    macro.replace("%s", sub, mzComStringC::caseSensitive);
    const std::u16string wide = macro.toUtf16();
    std::u16string wbuffer(wide.size() + 4, u'\0');
    std::copy(wide.begin(), wide.end(), wbuffer.begin());
    const ProError status =
        tkCheckedCall("ProMacroLoad(wbuffer)", [&] { return ProMacroLoad(wbuffer.data()); });
    if (forceExec) (void)tkCheckedCall("ProMacroExecute()", [] { return ProMacroExecute(); });
    return status;
  });
}

int32_t makeBitmapPreview(ProMdl mdl, int32_t width, int32_t height, const mzComStringC& outName) {
  return tkTraceResult("makeBitmapPreview(mdl,width,height,outName)", [&]() -> int32_t {
    ProMdl current = nullptr;
    const bool hadCurrent = tkLoggedCall("ProMdlCurrentGet(&current)",
                                         [&] { return ProMdlCurrentGet(&current); }) == PRO_TK_NO_ERROR;
    if (tkCheckedCall("ProMdlDisplay(mdl)", [&] { return ProMdlDisplay(mdl); }) != PRO_TK_NO_ERROR) return -1;
    int winId = 0;
    if (tkCheckedCall("ProMdlWindowGet(mdl,&winId)", [&] { return ProMdlWindowGet(mdl, &winId); }) !=
        PRO_TK_NO_ERROR)
      return -1;
    const int32_t result = tkTraceScope("makeBitmapPreview", [&]() -> int32_t {
      const mzComPathC output(outName);
      // Switched back when the scope ends.
      const WorkingDirectorySwitchC directory(pathToString(output.getPath()));
      ProPath outFileName{};
      StringToProPath(output.getName(), outFileName);
      const double w = width / 100.0;
      const double h = height / 100.0;
      const ProError status = tkCheckedCall(
          "ProRasterFileWrite (winId,PRORASTERDEPTH_8,w,h,PRORASTERDPI_100,PRORASTERTYPE_BMP,outFileName)",
          [&] {
            return ProRasterFileWrite(winId, PRORASTERDEPTH_8, w, h, PRORASTERDPI_100, PRORASTERTYPE_BMP,
                                      outFileName);
          });
      return status == PRO_TK_NO_ERROR ? 0 : -1;
    });
    if (hadCurrent) (void)tkCheckedCall("ProMdlDisplay(current)", [&] { return ProMdlDisplay(current); });
    return result;
  });
}
