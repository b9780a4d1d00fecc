// Fast paths of the number texts: decimal to double and double to its shortest text. Each gives
// exactly what std::from_chars and std::to_chars give and leaves the cases it cannot decide to
// them, so the format does not depend on which path wrote or read a number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace metastore {

// mantissa * 10^exp10 into value when both are exact doubles (mantissa below 2^53, |exp10| at
// most 22): one correctly rounded operation. false: the caller converts the text itself.
bool metaFastDecimal(uint64_t mantissa, int exp10, double& value);

// Room metaShortestDouble needs at out (it may write past the end of its text).
inline constexpr size_t kShortestDoubleRoom = 48;

// The finite value written as std::to_chars writes it (the shortest text that reads back to the
// same bits, fixed notation unless scientific is shorter); answers the end of the text.
char* metaShortestDouble(char* out, double value);

}  // namespace metastore
