// UTF-8 decoding and encoding shared by the wide-text conversions of the stand-ins and the tree
// store's reader; it depends on nothing but the standard library.
// Malformed input never fails: each byte that does not start a well-formed sequence (a stray
// continuation byte, a truncated or overlong sequence, a surrogate, a value above U+10FFFF)
// becomes one U+FFFD, as Windows' conversions do. Header-only, so each caller inlines it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace textcodec::utf8 {

inline constexpr char32_t replacement = 0xFFFD;

inline constexpr bool isSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The code point of the sequence that starts with the non-ASCII byte s[i] of n bytes, and
// how many bytes it takes (1 for a malformed byte, which gives U+FFFD).
struct decodedT {
  char32_t cp;
  unsigned length;
};
inline decodedT decodeSequence(const unsigned char* s, size_t n, size_t i) {
  const unsigned c = s[i];
  unsigned need = 0;
  uint32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    need = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    need = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    need = 3;
    cp = c & 0x07;
  } else {
    return {replacement, 1};
  }
  if (i + need >= n) return {replacement, 1};
  for (unsigned k = 1; k <= need; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) return {replacement, 1};
    cp = (cp << 6) | (s[i + k] & 0x3F);
  }
  static constexpr uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
  if (cp < minimum[need] || cp > 0x10FFFF || isSurrogate(cp)) return {replacement, 1};
  return {static_cast<char32_t>(cp), need + 1};
}

// Calls emit(char32_t) once per code point of the n bytes at data, in order.
template <class Emit>
inline void decode(const char* data, size_t n, Emit&& emit) {
  const auto* s = reinterpret_cast<const unsigned char*>(data);
  size_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      emit(static_cast<char32_t>(s[i]));
      ++i;
      continue;
    }
    const decodedT d = decodeSequence(s, n, i);
    emit(d.cp);
    i += d.length;
  }
}

// Appends the decoded n bytes at data to out, a string of 16-bit units (UTF-16: code points
// above U+FFFF as surrogate pairs) or of 32-bit units (one code point per unit). No byte gives
// more than one unit, so the output is written into room for n units and cut to what was used.
template <class Units>
inline void appendDecoded(Units& out, const char* data, size_t n) {
  using unitT = typename Units::value_type;
  static_assert(sizeof(unitT) == 2 || sizeof(unitT) == 4, "UTF-16 or UTF-32 code units");
  const auto* s = reinterpret_cast<const unsigned char*>(data);
  const size_t base = out.size();
  out.resize(base + n);
  unitT* const start = out.data() + base;
  unitT* d = start;
  size_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      *d++ = static_cast<unitT>(s[i++]);
      continue;
    }
    const decodedT r = decodeSequence(s, n, i);
    i += r.length;
    if (sizeof(unitT) == 2 && r.cp >= 0x10000) {
      const uint32_t v = r.cp - 0x10000;
      *d++ = static_cast<unitT>(0xD800 + (v >> 10));
      *d++ = static_cast<unitT>(0xDC00 + (v & 0x3FF));
    } else {
      *d++ = static_cast<unitT>(r.cp);
    }
  }
  out.resize(base + static_cast<size_t>(d - start));
}

// Writes the UTF-8 bytes of one code point at d (room for 4 bytes) and answers the end; a
// surrogate or a value above U+10FFFF is written as U+FFFD.
inline char* encodeTo(char* d, uint32_t cp) {
  if (cp < 0x80) {
    *d++ = static_cast<char>(cp);
    return d;
  }
  if (cp > 0x10FFFF || isSurrogate(cp)) cp = replacement;
  if (cp < 0x800) {
    *d++ = static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    *d++ = static_cast<char>(0xE0 | (cp >> 12));
    *d++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    *d++ = static_cast<char>(0xF0 | (cp >> 18));
    *d++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *d++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  *d++ = static_cast<char>(0x80 | (cp & 0x3F));
  return d;
}

// Calls each(uint32_t) once per code point of n code units. Unit is a 16-bit type (UTF-16: a
// surrogate pair is one code point, a lone surrogate is passed on as it is) or a 32-bit one.
template <class Unit, class Each>
inline void forEachCodePoint(const Unit* text, size_t n, Each&& each) {
  static_assert(sizeof(Unit) == 2 || sizeof(Unit) == 4, "UTF-16 or UTF-32 code units");
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    if constexpr (sizeof(Unit) == 2) {
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
        const uint32_t low = static_cast<uint32_t>(text[i + 1]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
    }
    each(c);
  }
}

// The longest UTF-8 form of one code unit: 3 bytes for UTF-16 (a pair of surrogates takes 4 for
// two units), 4 for UTF-32.
template <class Unit>
inline constexpr size_t kMaxBytesPerUnit = sizeof(Unit) == 2 ? 3 : 4;

// Writes the UTF-8 form of n code units to out, which has room for kMaxBytesPerUnit bytes per
// non-ASCII unit and one per ASCII unit; answers the end. A lone surrogate or a value above
// U+10FFFF is written as U+FFFD.
template <class Unit>
inline char* encodeUnits(const Unit* text, size_t n, char* out) {
  forEachCodePoint(text, n, [&out](uint32_t c) {
    if (c < 0x80)
      *out++ = static_cast<char>(c);
    else
      out = encodeTo(out, c);
  });
  return out;
}

// Appends the UTF-8 form of n code units to out (a std::string), as encodeUnits writes it. The
// text is written into room for one byte per ASCII unit and the longest form of every other
// unit, then cut to what was used.
template <class Bytes, class Unit>
inline void appendEncoded(Bytes& out, const Unit* text, size_t n) {
  size_t wide = 0;
  for (size_t i = 0; i < n; ++i) wide += static_cast<uint32_t>(text[i]) >= 0x80;
  const size_t base = out.size();
  out.resize(base + n + wide * (kMaxBytesPerUnit<Unit> - 1));
  char* const start = out.data() + base;
  out.resize(base + static_cast<size_t>(encodeUnits(text, n, start) - start));
}

// Appends one code point to a UTF-16 string (a surrogate pair above U+FFFF, U+FFFD above U+10FFFF).
template <class Units>
inline void appendUtf16(Units& out, uint32_t cp) {
  if (cp >= 0x10000 && cp <= 0x10FFFF) {
    out.push_back(static_cast<typename Units::value_type>(0xD800 + ((cp - 0x10000) >> 10)));
    out.push_back(static_cast<typename Units::value_type>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
  } else {
    out.push_back(static_cast<typename Units::value_type>(cp > 0x10FFFF ? replacement : cp));
  }
}

// Writes the NUL-terminated UTF-8 form of n code units into out (size bytes), without
// allocating; false, with out holding an empty text, when it does not fit.
template <class Unit>
inline bool encodeInto(const Unit* text, size_t n, char* out, size_t size) {
  if (size == 0) return false;
  char* d = out;
  char* const last = out + size - 1;  // room for the terminator
  bool fits = true;
  forEachCodePoint(text, n, [&](uint32_t c) {
    char bytes[4];
    char* const end = encodeTo(bytes, c);
    const size_t length = static_cast<size_t>(end - bytes);
    if (!fits || static_cast<size_t>(last - d) < length) {
      fits = false;
      return;
    }
    for (size_t i = 0; i < length; ++i) *d++ = bytes[i];
  });
  *(fits ? d : out) = '\0';
  return fits;
}

}  // namespace textcodec::utf8
