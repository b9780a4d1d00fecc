// Inside the core library stand-in: the text behind a string handle and the text algorithms of
// the string service (encodings, case, search, placeholders, numbers). Other services of the
// stand-in read the text of a client string through these functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quilcore/mzIStringService.h"

class mzComStringC;

struct mzComStringDataS {
  std::u16string text;
};

class mzComStringC;

namespace quilcore {

using u16view = std::u16string_view;

// The text of a handle; an empty text for null.
inline u16view textOf(mzComStringHandle h) { return h ? u16view(h->text) : u16view(); }

// The handle held by a client's mzComStringC, or null for a null client. The stand-in cannot call
// the client's handle() without linking the base library: the handle is the object's only field.
inline mzComStringHandle clientStringHandle(const mzComStringC* text) {
  return text ? *reinterpret_cast<const mzComStringHandle*>(text) : nullptr;
}
// Replaces the content of the client's string; false when it holds no handle.
inline bool assignClientText(mzComStringC* text, u16view units) {
  const mzComStringHandle handle = clientStringHandle(text);
  if (!handle) return false;
  handle->text.assign(units);
  return true;
}

// Encodings. Decoding malformed UTF-8 gives U+FFFD per bad byte; lone surrogates encode as U+FFFD.
void appendUtf8(std::string& out, u16view text);
void appendFromUtf8(std::u16string& out, const char* data, size_t length);
// Latin-1: units below 256 are bytes, others '?'. copyLatin1 writes text.size() bytes from out on
// and answers their end.
char* copyLatin1(u16view text, char* out);
void appendLatin1(std::string& out, u16view text);
void appendFromLatin1(std::u16string& out, const char* data, size_t length);
// wchar_t is UTF-32 here: code points above U+FFFF become surrogate pairs.
void appendFromWide(std::u16string& out, const wchar_t* data, size_t length);
std::string utf8Of(mzComStringHandle h);

// Case of one unit (simple mappings; a unit whose mapping leaves the BMP or is a surrogate stays).
char16_t lowerOf(char16_t c);
char16_t upperOf(char16_t c);
void lowerInPlace(std::u16string& text);
void upperInPlace(std::u16string& text);

// Character classes.
bool isSpaceUnit(char16_t c);
bool isLetterUnit(char16_t c);
bool isDigitUnit(char16_t c);
bool isUpperUnit(char16_t c);
bool isPunctUnit(char16_t c);
bool isPrintUnit(char16_t c);

// Search and comparison; caseSensitive false folds both sides to lower case.
int32_t compareText(u16view a, u16view b, bool caseSensitive);
int32_t indexOfText(u16view text, u16view needle, int32_t start, bool caseSensitive);
int32_t lastIndexOfText(u16view text, u16view needle, int32_t start, bool caseSensitive);
// Number of replacements made.
size_t replaceAllText(std::u16string& text, u16view before, u16view after, bool caseSensitive);

// Placeholders: replaces every "%n" of the lowest number n (1 to 99) by value padded to the field
// width. Answers false, leaving out as a copy of text, when text holds no placeholder.
bool argText(u16view text, u16view value, int32_t fieldWidth, char16_t fill, std::u16string& out);

// Numbers.
void appendInteger(std::u16string& out, int64_t value, int32_t base);
bool formatDouble(std::u16string& out, double value, char format, int32_t precision);
bool parseInt64(u16view text, int64_t& value);
bool parseDouble(u16view text, double& value);

u16view trimmedView(u16view text);

}  // namespace quilcore
