// MultiByteToWideChar / WideCharToMultiByte for UTF-8 (also the local code page on Linux).
// Malformed bytes become U+FFFD, as Windows does.
#include <cstring>
#include <string>

#include "textcodec/utf8.h"
#include "win32/winbase.h"

namespace {

std::wstring decodeUtf8(const char* s, size_t n) {
  std::wstring out;
  textcodec::utf8::appendDecoded(out, s, n);
  return out;
}

std::string encodeUtf8(const wchar_t* s, size_t n) {
  std::string out;
  textcodec::utf8::appendEncoded(out, s, n);
  return out;
}

}  // namespace

// Converts the whole text first, so the size is known before out is touched: an outChars of 0 just
// asks for that size, and a buffer too small is left unchanged. The flags are ignored.
int MultiByteToWideChar(UINT codePage, DWORD, const char* text, int bytes, wchar_t* out, int outChars) {
  if (!text || (codePage != CP_UTF8 && codePage != CP_ACP) || outChars < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative length takes in the terminating NUL: "ab" with -1 answers 3 and writes the NUL,
  // while with 2 it answers 2 and writes none.
  const size_t n = bytes < 0 ? std::strlen(text) + 1 : static_cast<size_t>(bytes);
  const std::wstring wide = decodeUtf8(text, n);
  if (outChars == 0) return static_cast<int>(wide.size());
  if (wide.size() > static_cast<size_t>(outChars)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, wide.data(), wide.size() * sizeof(wchar_t));
  return static_cast<int>(wide.size());
}

// The mirror of MultiByteToWideChar, with the answer and outBytes counted in bytes: L"é" with -1
// is 2 characters in and 3 bytes out.
int WideCharToMultiByte(UINT codePage, DWORD, const wchar_t* text, int chars, char* out, int outBytes,
                        const char*, BOOL* usedDefault) {
  if (!text || (codePage != CP_UTF8 && codePage != CP_ACP) || outBytes < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Set before the size is looked at, so a size query gets it too. The default character is
  // ignored, so this is FALSE for any text.
  if (usedDefault) *usedDefault = FALSE;
  const size_t n = chars < 0 ? std::wcslen(text) + 1 : static_cast<size_t>(chars);
  const std::string narrow = encodeUtf8(text, n);
  if (outBytes == 0) return static_cast<int>(narrow.size());
  if (narrow.size() > static_cast<size_t>(outBytes)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, narrow.data(), narrow.size());
  return static_cast<int>(narrow.size());
}
