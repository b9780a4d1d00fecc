// The identifier of an interface or a class: a name of at most 31 characters, or 1 to 32 bytes.
// The record is copied by value and handed to the core library as it is, so its layout and its
// order are fixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "win32/processthreadsapi.h"

class mzComStringC;

struct mzIIDS {
  // 0: name identifier (text holds a terminated name, the rest of the field zero);
  // 1 to 32: byte identifier with that many meaningful bytes in text.
  uint32_t length = 0;
  char text[32] = {};

  // Longest text form ("%04x:" and 32 bytes as hex digits) plus its terminator.
  static constexpr size_t textFormSize = 70;
  static constexpr size_t maxNameLength = 31;

  constexpr mzIIDS() noexcept = default;
  // A name identifier; the name is cut to 31 characters, null gives the empty name.
  constexpr explicit mzIIDS(const char* name) noexcept { assignName(name); }

  // Clears the field, copies at most 31 characters of name (null: empty name), length 0.
  mzIIDS& set(const char* name) noexcept {
    assignName(name);
    return *this;
  }
  // Length = count clamped to 32, then that many bytes are copied; the rest of the field stays.
  mzIIDS& setBytes(const void* block, size_t count) noexcept {
    length = static_cast<uint32_t>(count > sizeof text ? sizeof text : count);
    if (block && length) std::memcpy(text, block, length);
    return *this;
  }
  // Copies the length and all 32 bytes.
  void copyTo(mzIIDS& target) const noexcept {
    target.length = length;
    std::memcpy(target.text, text, sizeof text);
  }

  // Two names compare without regard to ASCII case; otherwise the longer identifier (a name
  // counts its characters) is the greater and equal lengths compare bytewise, so a name and a
  // byte identifier with the same characters are equal. Answers -1, 0 or 1. Inline, so that
  // the stand-ins compare identifiers by this rule without linking the base library.
  constexpr int compare(const mzIIDS& other) const noexcept {
    if (length == 0 && other.length == 0) {
      for (size_t i = 0; i < sizeof text; ++i) {
        const unsigned char a = lowerAscii(static_cast<unsigned char>(text[i]));
        const unsigned char b = lowerAscii(static_cast<unsigned char>(other.text[i]));
        if (a != b) return a < b ? -1 : 1;
        if (a == 0) break;
      }
      return 0;
    }
    const size_t la = effectiveLength();
    const size_t lb = other.effectiveLength();
    if (la != lb) return la > lb ? 1 : -1;
    for (size_t i = 0; i < la; ++i) {
      const auto a = static_cast<unsigned char>(text[i]);
      const auto b = static_cast<unsigned char>(other.text[i]);
      if (a != b) return a < b ? -1 : 1;
    }
    return 0;
  }
  // The characters of a name (up to its NUL) or the bytes (the length, at most 32).
  constexpr size_t effectiveLength() const noexcept {
    if (length != 0) return length > sizeof text ? sizeof text : length;
    size_t n = 0;
    while (n < sizeof text && text[n]) ++n;
    return n;
  }
  bool operator==(const mzIIDS& other) const noexcept { return compare(other) == 0; }
  bool operator<(const mzIIDS& other) const noexcept { return compare(other) < 0; }

  // Name identifier: the name equals text without regard to case. Byte identifier: text has
  // exactly length characters and they equal the bytes. Null text counts as "".
  bool equals(const char* other) const noexcept {
    if (!other) other = "";
    if (length == 0) {
      size_t i = 0;
      for (; i < sizeof text && text[i]; ++i) {
        if (lowerAscii(text[i]) != lowerAscii(other[i])) return false;  // also stops at other's end
      }
      return other[i] == 0;
    }
    const size_t n = effectiveLength();
    return strnlen(other, n + 1) == n && std::memcmp(text, other, n) == 0;
  }
  bool isName() const noexcept { return length == 0; }

  // The text form, "0000:" and the name, or "%04x:" and the bytes as lower-case hex pairs,
  // written into buffer (cut to size-1 characters, always terminated when size > 0); answers
  // buffer.
  char* toString(char* buffer, size_t size = textFormSize) const noexcept {
    if (!buffer || size == 0) return buffer;
    char form[textFormSize];
    if (length == 0) {
      std::snprintf(form, sizeof form, "0000:%.*s", static_cast<int>(sizeof text), text);
    } else {
      const size_t n = effectiveLength();
      int at = std::snprintf(form, sizeof form, "%04x:", static_cast<unsigned>(n));
      for (size_t i = 0; i < n; ++i) {
        at += std::snprintf(form + at, sizeof form - at, "%02x", static_cast<unsigned char>(text[i]));
      }
    }
    const size_t len = strnlen(form, sizeof form);
    const size_t keep = len < size ? len : size - 1;
    std::memcpy(buffer, form, keep);
    buffer[keep] = 0;
    return buffer;
  }
  // Reads a text form up to its first blank: 0 on success. A name longer than 31 characters is
  // cut to 31. Answers 1, leaving the identifier unchanged, when the text lacks the length or
  // the colon, or the bytes are more than 32 pairs, or not pairs of hex digits. A byte form
  // keeps the length read (clamped to 32) and zero-fills the rest of the field.
  [[nodiscard]] unsigned fromString(const char* form) noexcept {
    if (!form) return 1;
    const char* p = form;
    while (isBlank(*p)) ++p;
    // Up to four hex digits, then the colon.
    uint32_t readLength = 0;
    int digits = 0;
    for (int v; digits < 4 && (v = hexValue(*p)) >= 0; ++p, ++digits) readLength = readLength * 16 + v;
    if (digits == 0 || *p != ':') return 1;
    ++p;
    // The rest up to the first blank; at least one character.
    const char* rest = p;
    while (*p && !isBlank(*p)) ++p;
    const size_t restLength = static_cast<size_t>(p - rest);
    if (restLength == 0) return 1;

    mzIIDS parsed;
    if (readLength == 0) {
      // A longer name is cut, as set cuts it.
      std::memcpy(parsed.text, rest, restLength < maxNameLength ? restLength : maxNameLength);
    } else {
      if (restLength % 2 != 0 || restLength / 2 > sizeof text) return 1;
      for (size_t i = 0; i < restLength / 2; ++i) {
        const int hi = hexValue(rest[2 * i]);
        const int lo = hexValue(rest[2 * i + 1]);
        if (hi < 0 || lo < 0) return 1;
        parsed.text[i] = static_cast<char>(hi * 16 + lo);
      }
      parsed.length = readLength > sizeof text ? static_cast<uint32_t>(sizeof text) : readLength;
    }
    parsed.copyTo(*this);
    return 0;
  }

  // The text form as a component string. Templates, so that only callers that have the string
  // client (mzComString.h) use them and the contract needs no library.
  template <class S = mzComStringC>
  S toComString() const {
    char form[textFormSize];
    return S(toString(form, sizeof form));
  }
  // Reads the text form from the string's 8-bit text as fromString does, dropping its status;
  // answers this identifier.
  template <class S = mzComStringC>
  mzIIDS& fromComString(const S& form) {
    (void)fromString(form.toStdString().c_str());  // a malformed form leaves the identifier unchanged
    return *this;
  }

  // A new byte identifier "ppp:pppppppp:tttttttt:cccc" (prefix, process id, thread id, a
  // module-wide counter, blank-padded hex); a long prefix is cut so that the counter always
  // fits. Any thread. Answers 0. The counter is this function's own, so each module that calls
  // it (plug-ins keep their symbols to themselves) counts for itself.
  static unsigned createUnique(const char* prefix, mzIIDS& out) noexcept {
    static constinit uint32_t counter = 1;
    const uint32_t serial = __atomic_fetch_add(&counter, 1, __ATOMIC_RELAXED);
    char tail[40];
    const int tailLength =
        std::snprintf(tail, sizeof tail, ":%8x:%8x:%4x", static_cast<unsigned>(GetCurrentProcessId()),
                      static_cast<unsigned>(GetCurrentThreadId()), static_cast<unsigned>(serial));
    // The prefix gives way, so the counter always lies inside the 32 bytes.
    const int room = static_cast<int>(sizeof text) - tailLength;
    const int prefixLength = prefix ? static_cast<int>(strnlen(prefix, sizeof text)) : 0;
    char textForm[sizeof text + sizeof tail];
    const int n = std::snprintf(textForm, sizeof textForm, "%3.*s%s",
                                prefixLength < room ? prefixLength : room, prefix ? prefix : "", tail);
    out.setBytes(textForm, static_cast<size_t>(n));
    return 0;
  }

  // The name identifier "MZIIDEMTPY".
  static const mzIIDS empty;

 private:
  static constexpr int hexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  static constexpr bool isBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }
  static constexpr unsigned char lowerAscii(unsigned char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
  }
  constexpr void assignName(const char* name) noexcept {
    for (char& c : text) c = 0;
    length = 0;
    if (!name) return;
    for (size_t i = 0; i < maxNameLength && name[i]; ++i) text[i] = name[i];
  }
};

inline constexpr mzIIDS mzIIDS::empty{"MZIIDEMTPY"};

static_assert(sizeof(mzIIDS) == 36, "length word and a 32-byte field");
