// Binary data elements, the 6-bit text code and the CRC-32.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "QuilMetaApi/metaCrc.h"
#include "QuilMetaApi/metaObjBinData.h"
#include "metaTestSupport.h"

namespace {

using bytesT = std::vector<uint8_t>;

// Each call creates an element of its own, so no case can see data written by another.
metaObjBinDataC newBin() { return metaObjBinDataC(metaObjectC::create("BIN", true), -1); }

// The vector is cut to the number of bytes that getData reports. A refusal, which is negative,
// comes back empty just like a block of zero bytes, so tests that need to tell them apart call
// getData themselves.
bytesT decoded(const metaObjBinDataC& bin, int32_t room) {
  bytesT out(static_cast<size_t>(room), 0xAA);
  const int32_t n = bin.getData(out.data(), room);
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return out;
}

}  // namespace

TEST(metaObjBinData, SetDataWritesTheTextCode) {
  metaFixtureC fixture("bindata.psx");
  struct rowS {
    const char* name;
    bytesT bytes;
  };
  // Three bytes are 24 bits and fill four characters exactly, while the single 0xFF needs a second
  // character that is only partly used. Zero bytes are still data, unlike the empty block.
  const rowS rows[] = {
      {"ABC", {'a', 'b', 'c'}},
      {"FF", {0xFF}},
      {"ZEROS", {0, 0, 0, 0}},
      {"NONE", {}},
  };
  for (const rowS& r : rows) {
    SCOPED_TRACE(r.name);
    metaObjBinDataC bin = newBin();
    (void)bin.addAttr("OLD");  // setData starts from an empty element
    bin.setData(r.bytes.data(), static_cast<int32_t>(r.bytes.size()), 0);
    EXPECT_TRUE(sameTree(bin, fixture.expected(r.name)));
    if (r.bytes.empty()) {
      uint8_t untouched[4] = {1, 2, 3, 4};
      // An element written from an empty block is refused with -1, not answered with a count of 0.
      EXPECT_EQ(bin.getData(untouched, 4), -1);
      EXPECT_EQ(untouched[0], 1);
    } else {
      EXPECT_EQ(decoded(bin, static_cast<int32_t>(r.bytes.size())), r.bytes);
    }
  }
}

TEST(metaObjBinData, GetDataNeedsRoomForSizeBytes) {
  metaObjBinDataC bin = newBin();
  const uint8_t bytes[] = {'a', 'b', 'c'};
  bin.setData(bytes, 3, 0);
  uint8_t buffer[3] = {7, 7, 7};
  // The room is checked before anything is written, so a buffer that is one byte short gets no
  // partial data. Exactly enough room is accepted.
  EXPECT_EQ(bin.getData(buffer, 2), -1);
  EXPECT_EQ(buffer[0], 7);
  EXPECT_EQ(buffer[1], 7);
  EXPECT_EQ(bin.getData(buffer, 3), 3);
  EXPECT_EQ(std::memcmp(buffer, bytes, 3), 0);
  // A view without an element answers -1 as well.
  EXPECT_EQ(metaObjBinDataC().getData(buffer, 3), -1);
}

TEST(metaObjBinData, AnyBlockComesBackUnchanged) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(26);
  for (int32_t n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 63, 64, 65, 1000, 65537}) {
    SCOPED_TRACE(n);
    bytesT bytes(static_cast<size_t>(n));
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    metaObjBinDataC bin = newBin();
    bin.setData(bytes.data(), n, 0);
    EXPECT_EQ(bin.getSize(), n);
    // This is 8n / 6 rounded up. One byte gives 13 / 6 = 2 characters, three give 29 / 6 = 4 and
    // four give 37 / 6 = 6.
    EXPECT_EQ(bin.getDataText().length(), (8 * n + 5) / 6);
    // Extra room must not lengthen the result: the stored size decides how many bytes come back.
    EXPECT_EQ(decoded(bin, n + 3), bytes);
  }
}

TEST(metaObjBinData, MalformedDataDecodesWithoutError) {
  metaFixtureC fixture("bindata.psx");
  struct rowS {
    const char* name;
    int32_t result;
    const char* sameAs;  // decodes like this case (nullptr: no bytes)
  };
  // A result of -1 means that the element is refused as a whole. A result of 0 or more counts the
  // bytes that could be decoded, even when that is fewer than the room offered.
  const rowS rows[] = {
      {"NEGATIVE_SIZE", -1, nullptr}, {"HUGE_SIZE", -1, nullptr}, {"NO_SIZE", -1, nullptr},
      {"SHORT_DATA", 1, nullptr},     {"NO_DATA", 0, nullptr},    {"FOREIGN", 3, "FOREIGN_ZERO"},
  };
  for (const rowS& r : rows) {
    SCOPED_TRACE(r.name);
    metaObjectC in = fixture.input(r.name);
    bytesT out(16, 0x55);
    EXPECT_EQ(metaObjBinDataC(in.getThis(), false).getData(out.data(), 16), r.result);
    if (r.result < 0) {
      // After a refusal all 16 bytes still hold their filling.
      EXPECT_EQ(out, bytesT(16, 0x55));
    }
    if (r.sameAs) {
      metaObjectC other = fixture.input(r.sameAs);
      EXPECT_EQ(decoded(metaObjBinDataC(in.getThis(), false), 16),
                decoded(metaObjBinDataC(other.getThis(), false), 16));
    }
  }
  metaObjectC shortData = fixture.input("SHORT_DATA");
  EXPECT_EQ(decoded(metaObjBinDataC(shortData.getThis(), false), 16), bytesT{'a'});
}

// The characters after the first 64 of the alphabet are never written; read, each counts as 0 and
// leaves the neighbouring bits alone.
TEST(metaObjBinData, CharactersPastTheCodeReadAsZero) {
  metaFixtureC fixture("bindata.psx");
  metaObjectC plain = fixture.input("TWO_BYTES");
  const bytesT expected = decoded(metaObjBinDataC(plain.getThis(), false), 2);
  // The text is read as units of 6 bits, highest bit first. With g as 16 and the other characters
  // as 0, the units 010000 000000 010000 000000 regroup into 0x40 and 0x04. The bits left over
  // after two bytes are dropped.
  ASSERT_EQ(expected, (bytesT{0x40, 0x04}));
  const std::string extra(kMetaBinAlphabet + 64);
  ASSERT_EQ(extra.size(), 20u);
  for (char c : extra) {
    SCOPED_TRACE(std::string(1, c));
    metaObjectC in = fixture.input("TWO_BYTES");
    metaObjBinDataC bin(in.getThis(), false);
    bin.setDataText(mzComStringC((std::string("g") + c + "g" + c).c_str()));
    // Any other value for c would spill into the low bits of the first byte or the high bits of
    // the second.
    EXPECT_EQ(decoded(bin, 2), expected);
  }
}

TEST(metaObjBinData, BinToTextRegroupsBitsBothWays) {
  const uint8_t bytes[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x01};
  uint8_t units[8] = {};
  int32_t count = 7;  // ceil(40 / 6)
  metaBinToText(bytes, 8, 5, units, 6, count, nullptr, nullptr);
  EXPECT_EQ(count, 7);
  // The first bytes 11011110 10101101 split into 110111 (0x37), 101010 (0x2A) and so on. The last
  // four bits, 0001, are filled up with zeros to 000100 (0x04).
  const uint8_t expectedUnits[] = {0x37, 0x2A, 0x36, 0x3E, 0x3B, 0x30, 0x04};
  EXPECT_EQ(std::memcmp(units, expectedUnits, 7), 0);
  uint8_t back[6] = {};
  int32_t wanted = 5;  // floor(42 / 8)
  // The same function goes back with the widths swapped. Seven units hold 42 bits, which is five
  // bytes and the two filling bits, and those are not written.
  metaBinToText(units, 6, 7, back, 8, wanted, nullptr, nullptr);
  EXPECT_EQ(wanted, 5);
  EXPECT_EQ(std::memcmp(back, bytes, 5), 0);

  // More than the input holds is not written; neither is anything for widths the units cannot hold.
  int32_t tooMany = 50;
  metaBinToText(bytes, 8, 5, units, 6, tooMany, nullptr, nullptr);
  // The count is both request and answer: 50 units are asked for, but 40 bits yield only 7.
  EXPECT_EQ(tooMany, 7);
  // Units are stored in bytes, so a width has to lie between 1 and 8. The input width and the
  // output width are each tried on both sides of that range.
  for (int32_t bits : {0, 9}) {
    int32_t none = 4;
    metaBinToText(bytes, bits, 5, units, 6, none, nullptr, nullptr);
    EXPECT_EQ(none, 0);
    none = 4;
    metaBinToText(bytes, 8, 5, units, bits, none, nullptr, nullptr);
    EXPECT_EQ(none, 0);
  }
  // Mapped input units are cut to their width.
  uint8_t wide[256];
  for (int32_t k = 0; k < 256; ++k) wide[k] = 0xFF;
  const uint8_t one[] = {0, 0, 0, 0};
  uint8_t out[1] = {};
  int32_t single = 1;
  metaBinToText(one, 2, 4, out, 8, single, wide, nullptr);
  // Each of the four units is mapped to 0xFF and cut to its two bits, 11. Together they fill one
  // byte.
  EXPECT_EQ(out[0], 0xFF);
}

TEST(metaObjBinData, Crc32IsTheIeeeChecksum) {
  const char check[] = "123456789";
  // This is the well-known check value of CRC-32. The length 9 leaves out the string's closing
  // zero.
  EXPECT_EQ(metaCrc32(check, 9), 0xCBF43926u);
  // Without input the start value and the final inversion cancel out, so the result is 0.
  EXPECT_EQ(metaCrc32(check, 0), 0u);
  EXPECT_EQ(metaCrc32("a", 1), 0xE8B7BE43u);
}
