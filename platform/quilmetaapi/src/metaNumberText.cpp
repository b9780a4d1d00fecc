#include "metaNumberText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace metastore {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// v below 10^8 as eight digits, with leading zeros.
void putEight(char* out, uint32_t v) {
  uint32_t hi = v / 10000;
  uint32_t lo = v % 10000;
  std::memcpy(out, kDigitPairs + (hi / 100) * 2, 2);
  std::memcpy(out + 2, kDigitPairs + (hi % 100) * 2, 2);
  std::memcpy(out + 4, kDigitPairs + (lo / 100) * 2, 2);
  std::memcpy(out + 6, kDigitPairs + (lo % 100) * 2, 2);
}

// Number of '0' characters at the end of sixteen digits that are not all '0'.
int trailingZeroDigits(const char* sixteen) {
  constexpr uint64_t zeros = 0x3030303030303030ull;
  uint64_t low;
  uint64_t high;
  std::memcpy(&high, sixteen, 8);
  std::memcpy(&low, sixteen + 8, 8);
  // Little-endian: the last character is the most significant byte.
  low ^= zeros;
  if (low) return std::countl_zero(low) / 8;
  return 8 + std::countl_zero(high ^ zeros) / 8;
}

// Values whose shortest text has at most 15 significant digits. Their 15-digit rounding is the
// only 15-digit decimal inside the value's rounding interval (the interval is narrower than a
// unit of the 15th digit), so when it reads back, it is the shortest text padded with zeros.
// Otherwise (16 or 17 digits) nullptr, and std::to_chars decides.
char* shortestUpTo15Digits(char* out, double value) {
  double a = std::fabs(value);
  uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  int e2 = static_cast<int>(bits >> 52) - 1023;  // floor(log2 a); a is normal here
  int e10 = (e2 * 78913) >> 18;                  // floor(log10 a) or one less
  int s = 14 - e10;
  if (s < 0 || s > 22) return nullptr;
  s -= a * kExactPow10[s] >= 1e15;
  if (s < 0) return nullptr;
  double p = a * kExactPow10[s];
  uint64_t m = static_cast<uint64_t>(p + 0.5);
  if (static_cast<double>(m) / kExactPow10[s] != a) return nullptr;
  // m has 15 digits (16 when p rounded up to 10^15): all sixteen with a leading zero, then the
  // trailing zeros dropped.
  char sixteen[32] = {};
  putEight(sixteen, static_cast<uint32_t>(m / 100000000));
  putEight(sixteen + 8, static_cast<uint32_t>(m % 100000000));
  int lead = m >= 1000000000000000ull ? 0 : 1;
  int last = 15 - trailingZeroDigits(sixteen);
  const char* digits = sixteen + lead;
  int n = last + 1 - lead;
  s -= 15 - last;
  int x = n - 1 - s;  // exponent of the scientific form
  int fixedLen = s <= 0 ? n - s : (x >= 0 ? n + 1 : n + 1 - x);
  int sciLen = n + (n > 1 ? 1 : 0) + 2 + (x >= 100 || x <= -100 ? 3 : 2);
  if (value < 0) *out++ = '-';
  if (fixedLen <= sciLen) {
    // Copies of a fixed 16 bytes; what lies past the end is overwritten or left unused.
    if (s <= 0) {
      std::memcpy(out, digits, 16);
      out += n;
      std::memset(out, '0', static_cast<size_t>(-s));
      return out - s;
    }
    if (x >= 0) {
      int whole = n - s;
      std::memcpy(out, digits, 16);
      out[whole] = '.';
      std::memcpy(out + whole + 1, digits + whole, 16);
      return out + n + 1;
    }
    std::memcpy(out, "0.000000", 8);
    out += 1 - x;
    std::memcpy(out, digits, 16);
    return out + n;
  }
  *out++ = digits[0];
  if (n > 1) {
    *out++ = '.';
    std::memcpy(out, digits + 1, 16);
    out += n - 1;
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

}  // namespace

char* metaShortestDouble(char* out, double value) {
  double a = std::fabs(value);
  if (a >= 1e-7 && a < 1e15) {
    if (char* end = shortestUpTo15Digits(out, value)) return end;
  }
  return std::to_chars(out, out + 32, value).ptr;
}

}  // namespace metastore
