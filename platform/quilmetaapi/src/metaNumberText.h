// Fast paths of the number texts: decimal to double and double to its shortest text. Each gives
// exactly what std::from_chars and std::to_chars give and leaves the cases it cannot decide to
// them, so the format does not depend on which path wrote or read a number.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace metastore {

// The powers of ten that are exact doubles.
inline constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// mantissa * 10^exp10 into value when both are exact doubles (mantissa below 2^53, |exp10| at
// most 22): one correctly rounded operation. false: the caller converts the text itself.
inline bool metaFastDecimal(uint64_t mantissa, int exp10, double& value) {
  if (mantissa >= (uint64_t{1} << 53) || exp10 < -22 || exp10 > 22) return false;
  double m = static_cast<double>(mantissa);
  value = exp10 < 0 ? m / kExactPow10[-exp10] : m * kExactPow10[exp10];
  return true;
}

// Room metaShortestDouble needs at out (it may write past the end of its text).
inline constexpr size_t kShortestDoubleRoom = 48;

// The finite value written as std::to_chars writes it (the shortest text that reads back to the
// same bits, fixed notation unless scientific is shorter); answers the end of the text.
char* metaShortestDouble(char* out, double value);

// What metaDoubleToken leaves to std::to_chars.
char* metaDoubleTokenByToChars(char* out, double value);

// The fast path, inline, so that the writer's loop over numbers keeps it in line.
namespace numbertext {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

using digitsT = unsigned __int128;  // sixteen digit characters, the first in the lowest byte

// The sixteen decimal digits of m (below 10^16, leading zeros included) as the values 0 to 9,
// one a byte, the first in the lowest byte. Both halves of eight digits at once, each split into
// quarters and those into single digits in every lane (multiplications by reciprocals, exact for
// these ranges; SSE2 only).
inline __m128i sixteenDigits(uint64_t m) {
  const auto high = static_cast<long long>(m / 100000000);
  const auto low = static_cast<long long>(m % 100000000);
  const __m128i halves = _mm_set_epi64x(low, high);
  const __m128i upper =
      _mm_srli_epi64(_mm_mul_epu32(halves, _mm_set1_epi32(static_cast<int>(0xD1B71759))), 45);
  const __m128i lower = _mm_sub_epi32(halves, _mm_mul_epu32(upper, _mm_set1_epi32(10000)));
  // The four quarters as 32-bit lanes in order, then as 16-bit lanes times four.
  const __m128i quarters = _mm_or_si128(upper, _mm_slli_epi64(lower, 32));
  const __m128i times4 = _mm_slli_epi16(_mm_packs_epi32(quarters, quarters), 2);
  const __m128i pairs = _mm_unpacklo_epi16(times4, times4);
  // Each quarter in four lanes: its value over 1000, 100, 10 and 1, then less ten times the lane
  // before it.
  const __m128i reciprocal = _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768);
  const __m128i shift = _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11, 1 << 13, -32768);
  const auto digitsOf = [&](__m128i fourTimesFour) {
    const __m128i prefixes = _mm_mulhi_epu16(_mm_mulhi_epu16(fourTimesFour, reciprocal), shift);
    return _mm_sub_epi16(prefixes, _mm_slli_epi64(_mm_mullo_epi16(prefixes, _mm_set1_epi16(10)), 16));
  };
  return _mm_packus_epi16(digitsOf(_mm_unpacklo_epi32(pairs, pairs)),
                          digitsOf(_mm_unpackhi_epi32(pairs, pairs)));
}

inline void putSixteen(char* out, digitsT text) { std::memcpy(out, &text, 16); }

// Values whose shortest text has at most 15 significant digits. Their 15-digit rounding is the
// only 15-digit decimal inside the value's rounding interval (the interval is narrower than a
// unit of the 15th digit), so when it reads back, it is the shortest text padded with zeros.
// Otherwise (16 or 17 digits) nullptr, and std::to_chars decides. The digits stay in registers
// until the text is stored, in pieces of sixteen bytes (what lies past the end of the text is
// overwritten later or left unused). pointed: a text without point or exponent gets ".0".
// For the binary exponents of the values the fast path takes (1e-7 to 1e15: 2^-24 to 2^49), the
// power of ten that scales a value to 15 digits: 14 - floor(log10 a) or one more.
// The powers of five that fit in the fast path's scalings, 5^0 to 5^22.
inline constexpr auto kPow5 = [] {
  struct tableS {
    uint64_t p[23];
  } t{};
  t.p[0] = 1;
  for (int k = 1; k < 23; ++k) t.p[k] = t.p[k - 1] * 5;
  return t;
}();

// Sixteen 0xFF bytes then sixteen zero bytes: the sixteen bytes from 16 - w on are the mask of
// the lanes below w.
inline constexpr struct {
  unsigned char b[32];
} kLanesBefore = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

inline constexpr int kMinFastExp2 = -24;
inline constexpr auto kScaleOfExp2 = [] {
  struct tableS {
    int8_t s[74];
  } t{};
  for (int e2 = kMinFastExp2; e2 < kMinFastExp2 + 74; ++e2)
    t.s[e2 - kMinFastExp2] = static_cast<int8_t>(14 - ((e2 * 78913) >> 18));
  return t;
}();

inline char* shortestUpTo15Digits(char* out, double value, bool pointed) {
  double a = std::fabs(value);
  uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const uint32_t row = static_cast<uint32_t>(bits >> 52) - (1023 + kMinFastExp2);  // a is normal here
  if (row >= 74) return nullptr;
  int s = kScaleOfExp2.s[row];
  if (s < 0 || s > 22) return nullptr;
  // Both scalings at once; the second when the first has 16 digits (e10 was one too small).
  const double p15 = a * kExactPow10[s];
  const double p14 = a * kExactPow10[s > 0 ? s - 1 : 0];
  const bool over = p15 >= 1e15;
  s -= over;
  if (s < 0) return nullptr;
  const double p = over ? p14 : p15;
  // p is below 2^50: adding 2^52 rounds it to the nearest integer m, which then lies in the low
  // bits of the sum.
  const double sum = p + 0x1p52;
  uint64_t sumBits;
  std::memcpy(&sumBits, &sum, sizeof sumBits);
  const uint64_t m = sumBits & ((uint64_t{1} << 52) - 1);
  // Whether m / 10^s reads back as a, exactly in integers: a = mant * 2^-(52 - e2), so
  // a * 10^s = mant * 5^s / 2^k with k = 52 - e2 - s, and m / 10^s lies strictly inside a's
  // rounding interval when |m * 2^k - mant * 5^s| < 5^s / 2 (below a power of two, where the
  // next double down is nearer, 5^s / 4). m is within 0.57 of a * 10^s, so that difference is
  // below 2^56 and the low 64 bits of both products give it exactly. On the interval's edge and
  // outside, std::to_chars decides.
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  const uint64_t mant = fraction | (uint64_t{1} << 52);
  const unsigned k = (52 + 1023) - static_cast<unsigned>(bits >> 52) - static_cast<unsigned>(s);
  const auto difference = static_cast<int64_t>((m << k) - mant * kPow5.p[s]);
  const uint64_t distance = static_cast<uint64_t>(difference < 0 ? -difference : difference);
  const unsigned half = difference < 0 && fraction == 0 ? 2 : 1;
  if ((distance << half) >= kPow5.p[s]) return nullptr;
  // m has 15 digits (16 when p rounded up to 10^15): all sixteen with a leading zero, then the
  // trailing zeros dropped. A zero digit is a zero byte.
  const __m128i all = sixteenDigits(m);
  const int zeros =
      std::countl_one(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_setzero_si128()))));
  const int lead = m >= 1000000000000000ull ? 0 : 1;
  const __m128i text = _mm_or_si128(lead ? _mm_srli_si128(all, 1) : all, _mm_set1_epi8('0'));
  const int n = 16 - zeros - lead;
  s -= zeros;
  int x = n - 1 - s;  // exponent of the scientific form
  // The sign without a branch: the values of a file are negative or not at random.
  *out = '-';
  out += std::signbit(value);
  if (s > 0 && x >= 0) {
    // The common case, a whole part and a fraction: the fixed form, n + 1 characters, is shorter
    // than the scientific one, which takes at least n + 4. The point goes in after the whole
    // part (at most 15 digits and the point): the lanes before it keep their digit, those after
    // it take the digit of the lane before.
    const int whole = n - s;
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanesBefore.b + 16 - whole));
    const __m128i point = _mm_andnot_si128(
        before, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanesBefore.b + 15 - whole)));
    const __m128i after = _mm_andnot_si128(_mm_or_si128(before, point), _mm_slli_si128(text, 1));
    const __m128i rest = _mm_or_si128(_mm_and_si128(point, _mm_set1_epi8('.')), after);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_and_si128(before, text), rest));
    return out + n + 1;
  }
  digitsT digits;
  std::memcpy(&digits, &text, sizeof digits);
  int fixedLen = s <= 0 ? n - s : n + 1 - x;
  int sciLen = n + (n > 1 ? 1 : 0) + 2 + (x >= 100 || x <= -100 ? 3 : 2);
  if (fixedLen <= sciLen) {
    if (s <= 0) {
      putSixteen(out, digits);
      out += n;
      std::memset(out, '0', static_cast<size_t>(-s));
      out -= s;
      if (pointed) {
        std::memcpy(out, ".0", 2);
        out += 2;
      }
      return out;
    }
    std::memcpy(out, "0.000000", 8);
    out += 1 - x;
    putSixteen(out, digits);
    return out + n;
  }
  if (n > 1) {
    putSixteen(out, (digits & 0xFF) | (digitsT{'.'} << 8) | ((digits >> 8) << 16));
    out += n + 1;
  } else {
    *out++ = static_cast<char>(digits & 0xFF);
  }
  *out++ = 'e';
  *out++ = x < 0 ? '-' : '+';
  unsigned ax = static_cast<unsigned>(x < 0 ? -x : x);
  if (ax >= 100) {
    *out++ = static_cast<char>('0' + ax / 100);
    ax %= 100;
  }
  *out++ = kDigitPairs[ax * 2];
  *out++ = kDigitPairs[ax * 2 + 1];
  return out;
}

}  // namespace numbertext

// metaDoubleToken for the values of the fast path (neither NaN nor infinite among them); nullptr
// for the others.
inline char* metaDoubleTokenIfFast(char* out, double value) {
  double a = std::fabs(value);
  return a >= 1e-7 && a < 1e15 ? numbertext::shortestUpTo15Digits(out, value, true) : nullptr;
}

// The finite value as the writer's token: metaShortestDouble's text, with ".0" added when that
// has neither a point nor an exponent, so that it reads back as a double.
inline char* metaDoubleToken(char* out, double value) {
  if (char* end = metaDoubleTokenIfFast(out, value)) return end;
  return metaDoubleTokenByToChars(out, value);
}

}  // namespace metastore
