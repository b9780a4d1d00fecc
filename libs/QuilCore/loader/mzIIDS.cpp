#include "QuilCore/loader/mzIIDS.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "win32/winbase.h"

namespace {

constexpr size_t fieldSize = sizeof(mzIIDS::text);

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

mzIIDS& mzIIDS::set(const char* name) noexcept {
  assignName(name);
  return *this;
}

mzIIDS& mzIIDS::setBytes(const void* block, size_t count) noexcept {
  length = static_cast<uint32_t>(count > fieldSize ? fieldSize : count);
  if (block && length) std::memcpy(text, block, length);
  return *this;
}

void mzIIDS::copyTo(mzIIDS& target) const noexcept {
  target.length = length;
  std::memcpy(target.text, text, fieldSize);
}

bool mzIIDS::equals(const char* other) const noexcept {
  if (!other) other = "";
  if (length == 0) {
    size_t i = 0;
    for (; i < fieldSize && text[i]; ++i) {
      if (lowerAscii(text[i]) != lowerAscii(other[i])) return false;  // also stops at other's end
    }
    return other[i] == 0;
  }
  const size_t n = effectiveLength();
  return strnlen(other, n + 1) == n && std::memcmp(text, other, n) == 0;
}

char* mzIIDS::toString(char* buffer, size_t size) const noexcept {
  if (!buffer || size == 0) return buffer;
  char form[textFormSize];
  if (length == 0) {
    std::snprintf(form, sizeof form, "0000:%.*s", static_cast<int>(fieldSize), text);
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

unsigned mzIIDS::fromString(const char* form) noexcept {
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
    if (restLength % 2 != 0 || restLength / 2 > fieldSize) return 1;
    for (size_t i = 0; i < restLength / 2; ++i) {
      const int hi = hexValue(rest[2 * i]);
      const int lo = hexValue(rest[2 * i + 1]);
      if (hi < 0 || lo < 0) return 1;
      parsed.text[i] = static_cast<char>(hi * 16 + lo);
    }
    parsed.length = readLength > fieldSize ? static_cast<uint32_t>(fieldSize) : readLength;
  }
  parsed.copyTo(*this);
  return 0;
}

unsigned mzIIDS::createUnique(const char* prefix, mzIIDS& out) noexcept {
  static std::atomic<uint32_t> counter{1};
  const uint32_t serial = counter.fetch_add(1, std::memory_order_relaxed);
  char tail[40];
  const int tailLength =
      std::snprintf(tail, sizeof tail, ":%8x:%8x:%4x", static_cast<unsigned>(GetCurrentProcessId()),
                    static_cast<unsigned>(GetCurrentThreadId()), static_cast<unsigned>(serial));
  // The prefix gives way, so the counter always lies inside the 32 bytes.
  const int room = static_cast<int>(fieldSize) - tailLength;
  const int prefixLength = prefix ? static_cast<int>(strnlen(prefix, fieldSize)) : 0;
  char textForm[fieldSize + sizeof tail];
  const int n = std::snprintf(textForm, sizeof textForm, "%3.*s%s", prefixLength < room ? prefixLength : room,
                              prefix ? prefix : "", tail);
  out.setBytes(textForm, static_cast<size_t>(n));
  return 0;
}
