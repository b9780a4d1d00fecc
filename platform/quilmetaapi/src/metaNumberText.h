// Fast paths of the number texts: decimal to double and double to its shortest text. Each gives
// exactly what std::from_chars and std::to_chars give and leaves the cases it cannot decide to
// them, so the format does not depend on which path wrote or read a number.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace metastore
