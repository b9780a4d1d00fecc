/*
 * Does the text work behind the string service on UTF-16 units: conversion to and from bytes and
 * wide characters, case and character classes, searching, replacing, placeholder filling, and
 * numbers to and from text. Case-blind searches and comparisons read tables that are built on
 * first use from a UTF-8 locale and then shared. Functions named append add to what out already
 * holds, while argText clears it first. Positions and lengths count units, so a character above
 * 0xFFFF counts as two.
 */
#include "stringText.h"

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cwctype>
#include <limits>
#include <system_error>
#include <vector>

#include "textcodec/utf8.h"

namespace quilcore {
namespace {

using textcodec::utf8::isSurrogate;

// Unicode character data beyond Latin-1 comes from the C library's UTF-8 locale; without one,
// only ASCII and Latin-1 have cases and classes.
// Held by a static object, so the locale is freed when the library is unloaded.
struct unicodeLocaleS {
  locale_t loc = locale_t(0);
  unicodeLocaleS() {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      // The first locale that exists wins. If none does, loc ends as null, which the callers test
      // before using it.
      if ((loc = newlocale(LC_CTYPE_MASK, name, locale_t(0)))) return;
    }
  }
  ~unicodeLocaleS() {
    if (loc) freelocale(loc);
  }
};

// The locale is opened at the first call. Static initialisation in C++ lets only one thread do
// this while others wait.
locale_t unicodeLocale() {
  static const unicodeLocaleS holder;
  return holder.loc;
}

char16_t latin1Lower(char16_t c) {
  // The capital and small letters lie 0x20 apart. 0xD7 is the multiplication sign in the middle of
  // the capitals and has no case.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 0x20);
  return c;
}

char16_t latin1Upper(char16_t c) {
  // 0xF7 is the division sign among the small letters, so it is left out as 0xD7 is above.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 0x20);
  // The capitals of these two characters lie outside Latin-1, so the 0x20 step does not reach them
  // and they are mapped one by one.
  if (c == 0xFF) return 0x178;
  if (c == 0xB5) return 0x39C;
  return c;
}

// Case tables of the whole basic plane, built once: one load per unit afterwards.
struct caseTablesS {
  std::vector<char16_t> lower, upper;
  // One entry for each of the 0x10000 values of a char16_t, so a unit can be used as an index
  // without a range check.
  caseTablesS() : lower(0x10000), upper(0x10000) {
    locale_t loc = unicodeLocale();
    for (uint32_t c = 0; c < 0x10000; ++c) {
      auto u = static_cast<char16_t>(c);
      // Latin-1 keeps its fixed mapping with or without a locale. Surrogates map to themselves,
      // since half a pair is no character and has no case.
      if (c < 0x100 || isSurrogate(c) || !loc) {
        lower[c] = c < 0x100 ? latin1Lower(u) : u;
        upper[c] = c < 0x100 ? latin1Upper(u) : u;
        continue;
      }
      auto l = static_cast<uint32_t>(towlower_l(static_cast<wint_t>(c), loc));
      auto h = static_cast<uint32_t>(towupper_l(static_cast<wint_t>(c), loc));
      // A result that does not fit in one unit is dropped and the unit keeps its value, so
      // changing case never changes the length of a text.
      lower[c] = (l < 0x10000 && !isSurrogate(l)) ? static_cast<char16_t>(l) : u;
      upper[c] = (h < 0x10000 && !isSurrogate(h)) ? static_cast<char16_t>(h) : u;
    }
  }
};

const caseTablesS& caseTables() {
  static const caseTablesS tables;
  return tables;
}

inline char16_t fold(const char16_t* lower, char16_t c) { return lower[c]; }

// Both pointers must have n readable units. Equal units are passed without a table lookup, and n
// of 0 answers true.
bool equalFolded(const char16_t* lower, const char16_t* a, const char16_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i] && lower[a[i]] != lower[b[i]]) return false;
  return true;
}

void pad(std::u16string& out, size_t count, char16_t fill) { out.append(count, fill); }

}  // namespace

void appendUtf8(std::string& out, u16view text) {
  textcodec::utf8::appendEncoded(out, text.data(), text.size());
}

void appendFromUtf8(std::u16string& out, const char* data, size_t length) {
  textcodec::utf8::appendDecoded(out, data, length);
}

// The caller provides one byte per unit; the returned end gives the number written. A unit above
// 0xFF becomes '?', so a surrogate pair gives two of them.
char* copyLatin1(u16view text, char* out) {
  for (char16_t c : text) *out++ = c < 0x100 ? static_cast<char>(c) : '?';
  return out;
}

void appendLatin1(std::string& out, u16view text) {
  const size_t base = out.size();
  out.resize(base + text.size());
  copyLatin1(text, out.data() + base);
}

void appendFromLatin1(std::u16string& out, const char* data, size_t length) {
  const size_t base = out.size();
  out.resize(base + length);
  char16_t* d = out.data() + base;
  // Reading as unsigned char keeps bytes from 0x80 up positive. With a signed char, 0xE9 would
  // widen to 0xFFE9 instead of 0x00E9.
  const auto* s = reinterpret_cast<const unsigned char*>(data);
  for (size_t i = 0; i < length; ++i) d[i] = s[i];
}

void appendFromWide(std::u16string& out, const wchar_t* data, size_t length) {
  out.reserve(out.size() + length);
  for (size_t i = 0; i < length; ++i) {
    auto c = static_cast<uint32_t>(data[i]);
    // A lone surrogate value passes through here unchanged.
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else if (c <= 0x10FFFF) {
      // Splits the character into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits 0x3D
      // give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(textcodec::utf8::replacement));
    }
  }
}

std::string utf8Of(mzComStringHandle h) {
  std::string out;
  appendUtf8(out, textOf(h));
  return out;
}

// ASCII is answered without the tables, so a program that asks for nothing else never builds them.
char16_t lowerOf(char16_t c) { return c < 0x80 ? latin1Lower(c) : caseTables().lower[c]; }
char16_t upperOf(char16_t c) { return c < 0x80 ? latin1Upper(c) : caseTables().upper[c]; }

void lowerInPlace(std::u16string& text) {
  const char16_t* lower = caseTables().lower.data();
  for (char16_t& c : text) c = lower[c];
}

void upperInPlace(std::u16string& text) {
  const char16_t* upper = caseTables().upper.data();
  for (char16_t& c : text) c = upper[c];
}

bool isSpaceUnit(char16_t c) {
  // The Latin-1 spaces are listed here, among them the no-break space 0xA0, so trimming them does
  // not depend on a locale.
  if (c < 0x100) return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0;
  locale_t loc = unicodeLocale();
  return loc && !isSurrogate(c) && iswspace_l(c, loc);
}

bool isLetterUnit(char16_t c) {
  // Setting bit 0x20 folds capitals onto small letters. The neighbours stay out: '@' becomes 0x60,
  // just below 'a', and '[' becomes '{', just above 'z'.
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  if (c < 0x100) return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
  locale_t loc = unicodeLocale();
  return loc && !isSurrogate(c) && iswalpha_l(c, loc);
}

bool isDigitUnit(char16_t c) { return c >= '0' && c <= '9'; }

// A letter without a separate lower case, such as 0xDF, does not count as upper case.
bool isUpperUnit(char16_t c) { return isLetterUnit(c) && lowerOf(c) != c; }

bool isPunctUnit(char16_t c) {
  // In ASCII everything visible that is neither letter nor digit counts, so '+' and '$' do too.
  if (c < 0x80) return c > 0x20 && c < 0x7F && !isLetterUnit(c) && !isDigitUnit(c);
  locale_t loc = unicodeLocale();
  return loc && !isSurrogate(c) && iswpunct_l(c, loc);
}

bool isPrintUnit(char16_t c) {
  if (c < 0x80) return c >= 0x20 && c < 0x7F;
  if (c < 0xA0) return false;
  locale_t loc = unicodeLocale();
  // Without a locale the rest of Latin-1 still counts as printable, and units above it do not.
  return loc ? (!isSurrogate(c) && iswprint_l(c, loc)) : c < 0x100;
}

int32_t compareText(u16view a, u16view b, bool caseSensitive) {
  if (caseSensitive) {
    int r = a.compare(b);
    // The standard compare promises only a sign, so it is reduced to -1, 0 or 1, as the case-blind
    // path returns.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
  const char16_t* lower = caseTables().lower.data();
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    char16_t x = fold(lower, a[i]), y = fold(lower, b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // The common part is equal here, so the shorter text sorts first: "ab" comes before "ABC".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int32_t indexOfText(u16view text, u16view needle, int32_t start, bool caseSensitive) {
  const auto len = static_cast<int64_t>(text.size());
  int64_t from = start;
  // A negative start counts from the end and stops at 0: with 5 units, -2 starts at 3 and -9 at 0.
  if (from < 0) from = from + len < 0 ? 0 : from + len;
  if (from > len) return -1;
  // The check above keeps from within the text, so the unsigned subtraction cannot wrap. Passing
  // this test also keeps the value of last below from wrapping.
  if (needle.size() > text.size() - static_cast<size_t>(from)) return -1;
  // An empty needle is found where the search starts, even at the very end of the text.
  if (needle.empty()) return static_cast<int32_t>(from);
  if (caseSensitive) {
    size_t at = text.find(needle, static_cast<size_t>(from));
    return at == u16view::npos ? -1 : static_cast<int32_t>(at);
  }
  const char16_t* lower = caseTables().lower.data();
  const char16_t first = lower[needle[0]];
  const size_t last = text.size() - needle.size();
  for (size_t i = static_cast<size_t>(from); i <= last; ++i) {
    // Comparing the folded first unit alone rejects most positions before the longer comparison is
    // called.
    if (lower[text[i]] == first &&
        equalFolded(lower, text.data() + i + 1, needle.data() + 1, needle.size() - 1))
      return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t lastIndexOfText(u16view text, u16view needle, int32_t start, bool caseSensitive) {
  const auto len = static_cast<int64_t>(text.size());
  const auto nlen = static_cast<int64_t>(needle.size());
  int64_t from = start;
  // Here a negative start that still lies before the text after adding the length finds nothing,
  // whereas indexOfText moves it to 0.
  if (from < 0) from += len;
  if (from < 0 || nlen > len) return -1;
  // A match cannot start later than this. With 5 units and a needle of 2, start -1 becomes 4 and
  // is then cut to 3.
  if (from > len - nlen) from = len - nlen;
  if (needle.empty()) return static_cast<int32_t>(from);
  if (caseSensitive) {
    size_t at = text.rfind(needle, static_cast<size_t>(from));
    return at == u16view::npos ? -1 : static_cast<int32_t>(at);
  }
  const char16_t* lower = caseTables().lower.data();
  for (int64_t i = from; i >= 0; --i) {
    if (equalFolded(lower, text.data() + i, needle.data(), needle.size())) return static_cast<int32_t>(i);
  }
  return -1;
}

size_t replaceAllText(std::u16string& text, u16view before, u16view after, bool caseSensitive) {
  // An empty pattern would match at the same place again without advancing, so the loop below
  // would not end.
  if (before.empty() || before.size() > text.size()) return 0;
  const u16view source(text);
  int32_t at = indexOfText(source, before, 0, caseSensitive);
  if (at < 0) return 0;
  std::u16string out;
  out.reserve(text.size() + (after.size() > before.size() ? after.size() - before.size() : 0));
  size_t copied = 0;
  size_t count = 0;
  while (at >= 0) {
    out.append(source.substr(copied, static_cast<size_t>(at) - copied));
    out.append(after);
    copied = static_cast<size_t>(at) + before.size();
    ++count;
    // The search goes on in the unchanged source behind the match, so inserted text is not
    // searched and matches do not overlap: "aa" to "b" turns "aaa" into "ba".
    at = indexOfText(source, before, static_cast<int32_t>(copied), caseSensitive);
  }
  out.append(source.substr(copied));
  // The views into text are no longer read after this point, so its content can now be exchanged.
  text.swap(out);
  return count;
}

namespace {

// A placeholder at i: "%" and one or two digits, a number 1 to 99. Answers the number (0: none)
// and the length of the placeholder.
int placeholderAt(u16view text, size_t i, size_t& width) {
  if (text[i] != '%' || i + 1 >= text.size() || !isDigitUnit(text[i + 1])) return 0;
  int number = text[i + 1] - '0';
  width = 2;
  // A second digit is always taken: "%12" is number 12 with width 3, and "%100" is number 10
  // followed by a plain '0'.
  if (i + 2 < text.size() && isDigitUnit(text[i + 2])) {
    number = number * 10 + (text[i + 2] - '0');
    width = 3;
  }
  return number;
}

}  // namespace

bool argText(u16view text, u16view value, int32_t fieldWidth, char16_t fill, std::u16string& out) {
  // Placeholders end at 99, so 100 means that none was found.
  int lowest = 100;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    size_t width = 0;
    int number = placeholderAt(text, i, width);
    if (number > 0 && number < lowest) lowest = number;
  }
  out.clear();
  if (lowest == 100) {
    out.assign(text);
    return false;
  }
  // Widened before negation, because the lowest int32_t cannot be negated in 32 bits.
  const size_t absWidth = fieldWidth < 0 ? static_cast<size_t>(-static_cast<int64_t>(fieldWidth))
                                         : static_cast<size_t>(fieldWidth);
  const size_t padding = absWidth > value.size() ? absWidth - value.size() : 0;
  out.reserve(text.size() + value.size() + padding);
  size_t copied = 0;
  for (size_t i = 0; i + 1 < text.size();) {
    size_t width = 0;
    // The lowest number is replaced wherever it occurs: "%1-%1 %2" with "x" gives "x-x %2". Other
    // placeholders stay for later calls.
    if (placeholderAt(text, i, width) != lowest) {
      ++i;
      continue;
    }
    out.append(text.substr(copied, i - copied));
    // A positive width puts the fill before the value and a negative one after it: "7" in width 3
    // gives two fills then 7, in width -3 the reverse.
    if (fieldWidth > 0) pad(out, padding, fill);
    out.append(value);
    if (fieldWidth < 0) pad(out, padding, fill);
    i += width;
    copied = i;
  }
  out.append(text.substr(copied));
  return true;
}

void appendInteger(std::u16string& out, int64_t value, int32_t base) {
  if (base < 2 || base > 36) base = 10;
  // Base 2 is the longest case: 64 digits and a sign make 65 characters, so the conversion always
  // fits.
  char buffer[72];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
  for (const char* p = buffer; p != result.ptr; ++p) out.push_back(static_cast<char16_t>(*p));
}

bool formatDouble(std::u16string& out, double value, char format, int32_t precision) {
  std::chars_format kind = std::chars_format::general;
  bool upper = false;
  switch (format) {
    case 'f':
    case 'F':
      kind = std::chars_format::fixed;
      break;
    case 'E':
      upper = true;
      [[fallthrough]];
    case 'e':
      kind = std::chars_format::scientific;
      break;
    case 'G':
      upper = true;
      break;
    default:
      break;
  }
  if (precision < 0) precision = 6;
  // The limit keeps the output inside the buffer: the largest double in fixed form has 309 digits,
  // and with sign, point and 300 decimals it takes 611 characters.
  if (precision > 300) precision = 300;
  char buffer[1024];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, kind, precision);
  if (result.ec != std::errc()) return false;
  for (const char* p = buffer; p != result.ptr; ++p) {
    char c = *p;
    // The conversion writes small letters, so 'E' and 'G' are raised here: 1500 with 'E' and
    // precision 2 becomes "1.50E+03".
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    out.push_back(static_cast<char16_t>(c));
  }
  return true;
}

namespace {

// The text as ASCII without surrounding white space; false when it holds another character.
bool asciiNumberText(u16view text, std::string& out) {
  text = trimmedView(text);
  if (text.empty()) return false;
  out.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 0x80) return false;
    out[i] = static_cast<char>(text[i]);
  }
  return true;
}

}  // namespace

// Read from the units themselves: every element of a list of texts that is read as a number
// comes here, and a copy into a byte string would cost more than the digits.
bool parseInt64(u16view text, int64_t& value) {
  text = trimmedView(text);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == text.size()) return false;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit < u'0' || unit > u'9') return false;
    const auto digit = static_cast<uint64_t>(unit - u'0');
    // Tests for overflow before multiplying. At 1844674407370955161 a further 5 still fits in 64
    // bits, but a 6 is refused.
    if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  if (negative) {
    // The negative range reaches one further than the positive one. That last magnitude does not
    // fit in int64_t before negation, so the minimum is assigned directly.
    if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1) return false;
    value = magnitude == static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1
                ? std::numeric_limits<int64_t>::min()
                : -static_cast<int64_t>(magnitude);
  } else {
    if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    value = static_cast<int64_t>(magnitude);
  }
  return true;
}

bool parseDouble(u16view text, double& value) {
  std::string s;
  if (!asciiNumberText(text, s)) return false;
  const char* p = s.data();
  const char* end = p + s.size();
  // from_chars does not accept a leading plus, so it is skipped here. The test below refuses a
  // lone "+" and a double sign such as "+-1".
  if (*p == '+') {
    ++p;
    if (p == end || *p == '-') return false;
  }
  double parsed = 0;
  auto result = std::from_chars(p, end, parsed, std::chars_format::general);
  // The whole text must be used up, so "1.5x" is refused. On failure value is left as it was.
  if (result.ec != std::errc() || result.ptr != end) return false;
  value = parsed;
  return true;
}

u16view trimmedView(u16view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isSpaceUnit(text[begin])) ++begin;
  while (end > begin && isSpaceUnit(text[end - 1])) --end;
  // Returns a view into the caller's text without copying. For a text of white space alone, begin
  // has reached end and the view is empty.
  return text.substr(begin, end - begin);
}

}  // namespace quilcore
