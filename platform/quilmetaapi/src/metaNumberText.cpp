/*
 * Both functions end in std::to_chars: the first when shortestUpTo15Digits declines or the value
 * lies outside its range, the second adding ".0" so that 5 becomes 5.0 and reads back as a double.
 */
#include "metaNumberText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace metastore {

char* metaShortestDouble(char* out, double value) {
  double a = std::fabs(value);
  if (a >= 1e-7 && a < 1e15) {
    if (char* end = numbertext::shortestUpTo15Digits(out, value, false)) return end;
  }
  return std::to_chars(out, out + 32, value).ptr;
}

char* metaDoubleTokenByToChars(char* out, double value) {
  char* end = std::to_chars(out, out + 32, value).ptr;
  for (const char* q = out; q != end; ++q) {
    if (*q == '.' || *q == 'e') return end;
  }
  std::memcpy(end, ".0", 2);
  return end + 2;
}

}  // namespace metastore
