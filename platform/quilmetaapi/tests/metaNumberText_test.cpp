// The number fast paths give exactly what the standard conversions give: the writer's text of a
// double is std::to_chars's, the reader's value of a number text is std::from_chars's.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "metaNumberText.h"
#include "storeTestSupport.h"

namespace {

// Holds the number conversions against the standard library as the reference: metaShortestDouble
// against std::to_chars, and the value of a parsed node against std::from_chars. Both get
// hand-picked edge cases first and then the doubles of sampleDoubles, drawn from a fixed seed.
// Doubles that were read are compared by memcmp, since == would take -0.0 for 0.0. The last two
// tests settle which integers fit and what becomes of numbers too small or too large for a double.
std::string standardText(double value) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

// The function is not told the size of buf, so the buffer must have kShortestDoubleRoom bytes.
std::string fastText(double value) {
  char buf[metastore::kShortestDoubleRoom];
  return std::string(buf, metastore::metaShortestDouble(buf, value));
}

// Doubles of the kinds files hold (short decimals, binary fractions, integers) and any bits, at
// every magnitude around the fast path's range.
std::vector<double> sampleDoubles(size_t count) {
  std::mt19937_64 rng(20261218);
  std::vector<double> out;
  // A pass adds three or four values, so the result may hold up to three more than count.
  while (out.size() < count) {
    uint64_t bits = rng();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    // Random bits with all exponent bits set are an infinity or a NaN; those are dropped.
    if (std::isfinite(any)) out.push_back(any);
    // A whole number from -1000000000 to 999999999, divided below by a power of ten from 1 to
    // 1e24: 1234567 over 1e3 gives 1234.567.
    int64_t small = static_cast<int64_t>(rng() % 2000000000) - 1000000000;
    out.push_back(static_cast<double>(small) / std::pow(10.0, static_cast<double>(rng() % 25)));
    // A 44-bit integer over 1024 is exact in a double and has at most ten binary places.
    out.push_back(static_cast<double>(static_cast<int64_t>(rng() >> 20)) / 1024.0);
    // 53 bits are what a double's significand holds, so the integer converts exactly before it is
    // scaled by 2^-100 to 2^19.
    out.push_back(std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 120) - 100));
  }
  return out;
}

}  // namespace

TEST(metaShortestDouble, WritesWhatToCharsWrites) {
  // std::to_chars picks the shorter of the fixed and the scientific form, and fixed on a tie. So
  // 10000.0 is "10000" (five characters either way), 100000.0 is "1e+05", and 120000.0 stays
  // "120000" because "1.2e+05" is longer.
  const double edges[] = {1.0,
                          -1.0,
                          0.5,
                          0.1,
                          0.3,
                          1.0 / 3,
                          2.0 / 3,
                          12.0,
                          100.0,
                          10000.0,
                          100000.0,
                          120000.0,
                          1200000.0,
                          12000000.0,
                          0.001,
                          0.0001,
                          0.00012,
                          1e-5,
                          1.5e-5,
                          1e-7,
                          1.25e-7,
                          9.999999999999999e-8,
                          1e-6,
                          123456789012345.0,
                          999999999999999.0,
                          999999999999999.9,
                          999999999999999.4,
                          99999999999999.99,
                          9.999999999999999e14,
                          1e14,
                          1e15,
                          123456789012345.6,
                          8191.9990234375,
                          -1234.5673828125,
                          5e-324,
                          2.2250738585072014e-308,
                          std::numeric_limits<double>::max(),
                          1e21,
                          1e22,
                          1e23,
                          0.30000000000000004,
                          9007199254740993.0,
                          4503599627370497.5,
                          2.5e-22,
                          1e-300};
  for (double v : edges) {
    // The neighbours of a short decimal usually need many digits. No infinity arises: the largest
    // double lies above 1e308, so its step goes down. From 5e-324 the step towards zero gives 0.0.
    for (double signed_ : {v, -v, std::nextafter(v, 0.0), std::nextafter(v, 1e308)}) {
      EXPECT_EQ(fastText(signed_), standardText(signed_)) << std::hexfloat << signed_;
    }
  }
  for (int e = -9; e <= 16; ++e) {
    for (int m = 1; m < 2000; m += 7) {
      double v = m * std::pow(10.0, e);
      EXPECT_EQ(fastText(v), standardText(v)) << std::hexfloat << v;
    }
  }
  size_t wrong = 0;
  for (double v : sampleDoubles(400000)) {
    // wrong grows only on a mismatch, and the first nine are printed, so a broken conversion does
    // not flood the log.
    if (fastText(v) != standardText(v) && ++wrong < 10)
      ADD_FAILURE() << std::hexfloat << v << " " << standardText(v);
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(metaTextReader, NumbersReadAsFromCharsReadsThem) {
  // Each text has a point or an exponent, since bare digits are read as a 32-bit integer.
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and rounds to the even one,
  // 9007199254740992. 1e22 is the last power of ten that a double holds exactly.
  const char* texts[] = {"0.1",
                         "-0.0",
                         "0.0",
                         "1e22",
                         "1e23",
                         "-1e-22",
                         "1e-23",
                         "9007199254740993.0",
                         "9007199254740992.0",
                         "123456789012345678901234567890.0",
                         "0.000000000000000000001",
                         "1.00000000000000000000001",
                         "1.0000000000000000000000000",
                         "1234567890123456789.5",
                         "12345678901234567890e-5",
                         "4.9e-324",
                         "2.2250738585072014e-308",
                         "1.7976931348623157e308",
                         "2.5e-22",
                         "2.5E+22",
                         "0e999",
                         "0.0e-999",
                         "000000000000000000000000000012.5",
                         "8191.9990234375",
                         "3.141592653589793",
                         "1e0",
                         "5e-1"};
  for (const char* t : texts) {
    metaTreePtrT node = parse(t);
    double value = 0;
    double expected = 0;
    std::from_chars(t, t + std::strlen(t), expected);
    EXPECT_EQ(store().getNumber(node, &value), 0u);
    EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << t;
    releaseChain(node);
  }
  // Printed with every precision, so mantissas of 1 to 19 digits and all exponents come along.
  std::mt19937 rng(7);
  size_t wrong = 0;
  std::vector<double> values = sampleDoubles(20000);
  for (size_t k = 0; k < values.size(); ++k) {
    char t[64];
    int precision = 1 + static_cast<int>(rng() % 19);
    // For e the precision counts the digits after the point, for g all significant digits. Even
    // the longest text stays well below 64 characters.
    std::snprintf(t, sizeof t, k % 2 ? "%.*e" : "%.*g", precision, values[k]);
    std::string text = t;
    // %g prints 12.0 as "12", which the reader would take for an integer and, past 32 bits,
    // refuse. With ".0" added it stays a double.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    metaTreePtrT node = nullptr;
    if (store().parseString(text, &node) != 0u) {
      if (++wrong < 10) ADD_FAILURE() << text << ": " << readError();
      continue;
    }
    double value = 0;
    EXPECT_EQ(store().getNumber(node, &value), 0u);
    if (std::memcmp(&value, &expected, sizeof value) != 0 && ++wrong < 10) ADD_FAILURE() << text;
    releaseChain(node);
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(metaTextReader, IntegersOfEveryLengthKeepTheirRange) {
  const std::pair<const char*, int64_t> good[] = {{"0", 0},
                                                  {"-0", 0},
                                                  {"2147483647", 2147483647},
                                                  {"-2147483648", -2147483648LL},
                                                  {"0000000000000000000000042", 42},
                                                  {"-000000002147483648", -2147483648LL}};
  for (auto& [t, v] : good) {
    metaTreePtrT node = parse(t);
    classAndNumberS got = classAndNumber(node);
    EXPECT_EQ(got.cls, metaNodeInteger) << t;
    EXPECT_EQ(got.value, static_cast<double>(v)) << t;
    releaseChain(node);
  }
  // The first two lie one past either end of the range. The last two do not fit 64 bits either, so
  // a sum that wraps around must not pass for a small number.
  for (const char* t :
       {"2147483648", "-2147483649", "9999999999", "99999999999999999999", "12345678901234567890123"}) {
    metaTreePtrT node = nullptr;
    EXPECT_EQ(store().parseString(t, &node), 1u) << t;
    EXPECT_EQ(readError(), "line 1, column 1: integer out of the 32-bit range") << t;
  }
}

TEST(metaTextReader, NumbersBelowTheDoubleRangeReadAsTheNearestDoubleAndOnlyOverflowIsRefused) {
  const double smallest = std::numeric_limits<double>::denorm_min();
  // The smallest double is about 4.94e-324 and half of it about 2.47e-324, so 2e-324 rounds to
  // zero and 3e-324 up to smallest.
  const std::pair<const char*, double> nearest[] = {
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"2e-324", 0.0},
      {"3e-324", smallest},
      {"4.9e-324", smallest},
      {"1000e-330", 0.0},
      {"0.00001e-320", 0.0},
      {"0.000000000000000000000000000001e-300", 0.0},
      {"1e-99999999999999999999", 0.0},
  };
  for (const auto& [t, v] : nearest) {
    metaTreePtrT node = parse(t);
    classAndNumberS got = classAndNumber(node);
    EXPECT_EQ(got.cls, metaNodeDouble) << t;
    EXPECT_EQ(std::memcmp(&got.value, &v, sizeof v), 0)
        << t << " read as " << got.value;  // the sign of zero too
    releaseChain(node);
  }
  // The value decides, not the written exponent: 1000e306 and 0.01e311 are both 1e309, above the
  // largest double of about 1.8e308.
  for (const char* t : {"1e309", "-1e400", "1000e306", "0.01e311", "1e99999999999999999999"}) {
    metaTreePtrT node = nullptr;
    EXPECT_EQ(store().parseString(t, &node), 1u) << t;
    EXPECT_EQ(readError(), "line 1, column 1: number out of the double range") << t;
  }
}
