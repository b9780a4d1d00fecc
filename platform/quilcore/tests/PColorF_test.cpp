/*
 * Checks how a colour of four float channels packs into a 32-bit value and back, and how colours
 * compare. The channels keep what they are given, so rounding and clamping show only in the packed
 * value. Two colours can therefore pack alike and still compare different.
 */
#include "quilcore/PColorF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

struct packCaseS {
  const char* what;
  PColorF colour;
  uint32_t packed;
};

TEST(PColorF, PackedValueRoundsClampsAndPlacesChannels) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Colours are listed as r, g, b, a, while the packed value holds a, r, g, b from the top byte
  // down. So {18, 52, 86, 200} gives C8, 12, 34, 56 in hex, and 254.49 as alpha gives 254, which
  // is FE.
  const packCaseS cases[] = {
      {"whole numbers", {255, 0, 128, 0}, 0x00FF0080u},
      {"fractions round to the nearest, halves up", {0.4f, 0.5f, 127.5f, 254.49f}, 0xFE000180u},
      {"the no-colour value", {-1, -1, -1, 0}, 0x00000000u},
      {"channels of -1 and of 300", {300, -1, 300, -1}, 0x00FF00FFu},
      {"just inside and outside the range", {255.4f, 255.5f, -0.4f, 0.49f}, 0x00FFFF00u},
      {"alpha with the top bit set", {18, 52, 86, 200}, 0xC8123456u},
      {"full alpha", {0, 0, 0, 255}, 0xFF000000u},
      {"NaN and infinities",
       {nan, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), nan},
       0x0000FF00u},
  };
  for (const packCaseS& c : cases) EXPECT_EQ(c.colour.getRGBAint(), c.packed) << c.what;
  // As a signed key, a colour with the top bit set sorts first.
  EXPECT_LT(static_cast<int32_t>(PColorF(18, 52, 86, 200).getRGBAint()),
            static_cast<int32_t>(PColorF(255, 255, 255, 0).getRGBAint()));
}

TEST(PColorF, PackedValueReadsBackChannelByChannel) {
  const uint32_t values[] = {0x00000000u, 0x00FF0080u, 0xC8123456u, 0xFFFFFFFFu, 0x80000001u};
  for (uint32_t value : values) {
    // Starts at -1, which also packs as 0, so only the float reads below show that a value of 0
    // really overwrites each channel.
    PColorF colour(-1, -1, -1, -1);
    colour.SetRGBA(value);
    EXPECT_EQ(colour.getRGBAint(), value);
    float r = 0, g = 0, b = 0, a = 0;
    colour.GetRGBA(r, g, b, a);
    EXPECT_EQ(a, static_cast<float>(value >> 24));
    EXPECT_EQ(r, static_cast<float>((value >> 16) & 0xFF));
    EXPECT_EQ(g, static_cast<float>((value >> 8) & 0xFF));
    EXPECT_EQ(b, static_cast<float>(value & 0xFF));
  }
}

TEST(PColorF, ChannelsKeepWhatTheyAreGiven) {
  PColorF colour;
  // Non-zero start values, so the zeros compared below must come from GetRGBA.
  float r = 1, g = 1, b = 1, a = 1;
  colour.GetRGBA(r, g, b, a);
  EXPECT_EQ(PColorF(r, g, b, a), PColorF(0, 0, 0, 0));  // the default
  colour.SetRGBA(-1.0f, 0.25f, 1000.0f, -7.5f);
  colour.GetRGBA(r, g, b, a);
  EXPECT_EQ(r, -1.0f);
  EXPECT_EQ(g, 0.25f);
  EXPECT_EQ(b, 1000.0f);
  EXPECT_EQ(a, -7.5f);
}

TEST(PColorF, ComparisonIsChannelByChannel) {
  const PColorF base(255, 0, 128, 0);
  EXPECT_TRUE(base == PColorF(255, 0, 128, 0));
  EXPECT_FALSE(base != PColorF(255, 0, 128, 0));
  const PColorF others[] = {{254, 0, 128, 0},
                            {255, 1, 128, 0},
                            {255, 0, 127, 0},
                            {255, 0, 128, 1},
                            {255.2f, 0, 128, 0}};  // packs the same, compares different
  for (const PColorF& other : others) {
    EXPECT_TRUE(base != other);
    EXPECT_FALSE(base == other);
  }
  EXPECT_EQ(PColorF(0.0f, 0, 0, 0), PColorF(-0.0f, 0, 0, 0));
  // A NaN channel equals nothing, itself included, so != has to hold here.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(PColorF(nan, 0, 0, 0), PColorF(nan, 0, 0, 0));
}

}  // namespace
