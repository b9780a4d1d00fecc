// UTF-16 on the system side: strings and registry data are UTF-16, wide text (wchar_t) holds
// code points on Linux. The one place that pairs and splits surrogates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mzUtf16 {

inline constexpr bool isHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline constexpr bool isLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Calls each(code point) for the n units that unitAt(i) reads: a high and a low surrogate make
// one code point, a lone surrogate is passed on as it is.
template <class UnitAt, class Each>
constexpr void decode(size_t n, UnitAt&& unitAt, Each&& each) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = unitAt(i);
    if (isHighSurrogate(c) && i + 1 < n) {
      const uint32_t low = unitAt(i + 1);
      if (isLowSurrogate(low)) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    each(c);
  }
}

// Calls push(char16_t) with the units of one code point: two for one above the basic plane, the
// value itself otherwise (a surrogate too), U+FFFD for a value above U+10FFFF.
template <class Push>
constexpr void encode(uint32_t codePoint, Push&& push) {
  if (codePoint > 0x10FFFF) {
    push(char16_t{0xFFFD});
  } else if (codePoint >= 0x10000) {
    codePoint -= 0x10000;
    push(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    push(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
  } else {
    push(static_cast<char16_t>(codePoint));
  }
}

}  // namespace mzUtf16
