// The toolkit layer's call conventions, text buffers and model names.

#include "proe/tkproe.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "QuilMetaApi/docattr/mDocument.h"

mzComStringC ProErrorToString(ProError status) {
  return mzComStringC::number(static_cast<int32_t>(status), 10);
}

// The two entries of a failed check stay on consecutive lines: the pairing is the log's format.
ProError FlushOnErrorState(ProError status) {
  if (status == PRO_TK_NO_ERROR) return status;
  mzLogMessage("*** flush because of error state ***");
  mzLogException();
  return status;
}

namespace {

// The copy of StringToPro*: capacity counts the terminator; a text of capacity - 1 units or more
// is logged (literal and text; with result also "result:" and the copy) and cut to that many.
void copyIntoBuffer(const mzComStringC& text, char16_t* buffer, size_t capacity, const char* literal,
                    bool result, const mzSourceLocation& where) {
  // Converted first, so that lengths are counted in UTF-16 units, as the buffers are.
  std::u16string copy = text.toUtf16();
  const size_t kept = capacity - 1;
  // Capacity 32 gives kept 31: a text of 31 units is logged but copied whole, one of 32 loses its
  // last unit. The terminator then lands at index 31 at the latest, the buffer's last place.
  if (copy.size() >= kept) {
    mzComStringC line(literal);
    line += text;
    mzLogMessage(line, where);
    copy.resize(kept);
    if (result) {
      mzComStringC cut("result:");
      cut += mzComStringC::fromUtf16(copy.data(), static_cast<int32_t>(copy.size()));
      mzLogMessage(cut, where);
    }
  }
  // Units behind the terminator keep whatever the buffer held before.
  std::copy(copy.begin(), copy.end(), buffer);
  buffer[copy.size()] = u'\0';
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The runtime's alphanumeric test in the default locale.
bool isAlphanumeric(char16_t c) { return c < 0x80 && std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void StringToProName(const mzComStringC& text, ProName buffer, mzSourceLocation where) {
  // The size is taken from the type, because an array parameter is only a pointer here and has
  // lost its length.
  copyIntoBuffer(text, buffer, std::size(ProName{}), "truncate ProName:", true, where);
}

void StringToProLine(const mzComStringC& text, ProLine buffer, mzSourceLocation where) {
  copyIntoBuffer(text, buffer, std::size(ProLine{}), "truncate ProLine:", false, where);
}

void StringToProFileName(const mzComStringC& text, ProFileName buffer, mzSourceLocation where) {
  copyIntoBuffer(text, buffer, std::size(ProFileName{}), "truncate ProFileName:", false, where);
}

void StringToProPath(const mzComStringC& text, ProPath buffer, mzSourceLocation where) {
  copyIntoBuffer(text, buffer, std::size(ProPath{}), "truncate ProPath:", false, where);
}

mzComStringC lastExtensionWithoutVersion(const mzComStringC& fileName) {
  std::u16string name = fileName.toUtf16();
  const size_t slash = name.find_last_of(u"/\\");
  // The folder goes first, so that a dot in it is not taken for the name's: "v1.2/part" gives "".
  if (slash != std::u16string::npos) name.erase(0, slash + 1);
  const size_t versionDot = name.rfind(u'.');
  // The size test keeps a trailing dot from counting as a version, since all_of is true for an
  // empty range. Only one version is dropped: "a.prt.3.4" becomes "a.prt.3" and answers "3".
  if (versionDot != std::u16string::npos && versionDot + 1 < name.size() &&
      std::all_of(name.begin() + static_cast<std::ptrdiff_t>(versionDot) + 1, name.end(), isDigit))
    name.erase(versionDot);
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return mzComStringC();
  return mzComStringC::fromUtf16(name.data() + dot + 1, static_cast<int32_t>(name.size() - dot - 1));
}

ProMdlType GetModelTypeFromExtension(const mzComStringC& fileName) {
  mzComStringC extension = lastExtensionWithoutVersion(fileName);
  // The table is in lower case and compared exactly, so "X.PRT.12" matches only after this.
  extension.toLower();
  const struct {
    const char* extension;
    ProMdlType type;
  } types[] = {
      {"prt", PRO_MDL_PART}, {"asm", PRO_MDL_ASSEMBLY}, {"sec", PRO_MDL_2DSECTION}, {"drw", PRO_MDL_DRAWING}};
  for (const auto& t : types) {
    if (extension == mzComStringC(t.extension)) return t.type;
  }
  return PRO_MDL_UNUSED;
}

mzComStringC MakeValidModelName(const mzComStringC& text, int32_t maxLength) {
  std::u16string kept;
  // Characters that are not kept vanish without a substitute: "Ab-1.x" becomes "Ab1_x". A text
  // with no usable character reaches metaMakeShortName empty.
  for (const char16_t c : text.toUtf16()) {
    if (isAlphanumeric(c) || c == u'_')
      kept.push_back(c);
    else if (c == u'.')
      kept.push_back(u'_');
  }
  return metaMakeShortName(mzComStringC::fromUtf16(kept.data(), static_cast<int32_t>(kept.size())),
                           maxLength);
}

mzComStringC pathToString(const mzComPathC& path) { return path.toString(); }
