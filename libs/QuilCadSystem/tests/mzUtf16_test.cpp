/*
 * Checks UTF-16 decoding and encoding, including surrogates without a partner. The helpers decoded
 * and encoded gather what the callback-based functions emit into containers, so that results can
 * be compared whole and fed back for a round trip.
 */
#include "QuilCadSystem/mzUtf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint32_t> decoded(const std::u16string& units) {
  std::vector<uint32_t> out;
  mzUtf16::decode(
      units.size(), [&units](size_t i) { return static_cast<uint32_t>(units[i]); },
      [&out](uint32_t c) { out.push_back(c); });
  return out;
}

std::u16string encoded(uint32_t codePoint) {
  std::u16string out;
  mzUtf16::encode(codePoint, [&out](char16_t unit) { out.push_back(unit); });
  return out;
}

TEST(mzUtf16, PairsMakeOneCodePointAndLoneSurrogatesPassAsTheyAre) {
  struct caseS {
    std::u16string units;
    std::vector<uint32_t> codePoints;
  };
  // A pair combines as 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00): 0xD83D and 0xDE00 give
  // 0x10000 + 0xF400 + 0x200 = 0x1F600. In the last case the first high surrogate stands alone and
  // must not consume the second.
  const caseS cases[] = {
      {u"a\u00E4", {0x61, 0xE4}},
      {u"\U0001F600", {0x1F600}},
      {u"\U0010FFFF", {0x10FFFF}},
      {std::u16string{char16_t{0xD83D}}, {0xD83D}},              // high at the end
      {std::u16string{char16_t{0xDE00}, u'x'}, {0xDE00, 0x78}},  // low without high
      {std::u16string{char16_t{0xD83D}, u'x'}, {0xD83D, 0x78}},  // high without low
      {std::u16string{char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}}, {0xD83D, 0x1F600}},
  };
  for (const caseS& c : cases) EXPECT_EQ(decoded(c.units), c.codePoints) << c.units.size();
}

TEST(mzUtf16, EncodesAboveTheBasicPlaneAsPairsAndRefusesWhatIsNoCodePoint) {
  EXPECT_EQ(encoded(0x41), u"A");
  EXPECT_EQ(encoded(0xFFFF), u"\uFFFF");
  // The first code point that needs a pair, one above the largest single unit.
  EXPECT_EQ(encoded(0x10000), u"\U00010000");
  EXPECT_EQ(encoded(0x10FFFF), u"\U0010FFFF");
  // One past the last code point, so the replacement character comes out instead.
  EXPECT_EQ(encoded(0x110000), u"\uFFFD");
  EXPECT_EQ(encoded(0xD800), std::u16string{char16_t{0xD800}});  // kept, as wide text may hold it
  for (uint32_t c : {0x24u, 0x20ACu, 0x10437u, 0x1F600u})
    EXPECT_EQ(decoded(encoded(c)), std::vector<uint32_t>{c});
}

}  // namespace
