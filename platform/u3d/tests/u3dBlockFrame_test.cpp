// The block frame: sizes, padding and meta data of a block, modifier chains with their blocks
// inside, and the damage a reader reports.
#include <gtest/gtest.h>

#include "u3d/stream/u3dBitStream.h"
#include "u3d/stream/u3dBlockFrame.h"
#include "u3dTestSupport.h"

namespace {

using namespace u3dstream;
using u3dtest::hex;

// Block data that starts with the name, as the blocks of a chain do.
blockS namedBlock(U32 type, const std::string& name, U32 chainIndex) {
  // The data is the name as a U16 length and its bytes, the U32 chain index, then a compressed
  // value. For "Nut 1" that is 7 + 4 bytes, and the compressed part brings it to the 19 that a
  // message below expects, so the block also needs padding.
  bitWriterC writer;
  EXPECT_EQ(writer.writeString(std::string_view(name)), IFX_OK);
  writer.writeU32(chainIndex);
  EXPECT_EQ(writer.writeCompressedU32(1, 42), IFX_OK);
  return {type, writer.finish(), {}};
}

// appendBlock adds to the end of out, so the blocks stand one after another as in a file.
std::vector<U8> bytesOf(const std::vector<blockS>& blocks) {
  std::vector<U8> out;
  for (const blockS& block : blocks) EXPECT_EQ(appendBlock(block, out), IFX_OK);
  return out;
}

// The data size says 5 though 8 bytes follow. The meta size says 0E: 4 for the pair count, 4 for
// the attributes, 2 + 1 for the key and 2 + 1 for the value make 14, and two zeros pad it to 16.
TEST(u3dBlockFrame, PadsDataAndMetaDataToFourBytesAndCountsThemWithoutPadding) {
  const blockS block{0xFFFFFF46, {1, 2, 3, 4, 5}, {{0, "k", "v"}}};
  EXPECT_EQ(hex(bytesOf({block})),
            "46 FF FF FF 05 00 00 00 0E 00 00 00 01 02 03 04 05 00 00 00 "
            "01 00 00 00 00 00 00 00 01 00 6B 01 00 76 00 00");
}

TEST(u3dBlockFrame, ReadsBackBlocksMetaDataAndAChainWithItsBlocks) {
  modifierChainS chain;
  chain.name = "Bolt 0";
  chain.chainType = 0;
  chain.attributes = modifierChainS::boundingSphere | modifierChainS::boundingBox;
  chain.sphere[3] = 2.5f;
  chain.box[0] = -1;
  chain.box[5] = 1;
  // The inner blocks must carry the chain's own name, or readChainBlock refuses them.
  chain.blocks = {namedBlock(0xFFFFFF22, "Bolt 0", 0), namedBlock(0xFFFFFF46, "Bolt 0", 1)};
  // The explicit length 3 keeps the zero byte at the front; built from the literal alone the
  // string would be empty.
  chain.blocks[1].meta = {{metaPairS::binary, "raw", std::string("\0\1\2", 3)}, {0, "Sch\xC3\xBC", "ja"}};
  blockS chainBlock;
  ASSERT_EQ(makeChainBlock(chain, chainBlock), IFX_OK);
  const std::vector<blockS> blocks = {
      {0x00443355, std::vector<U8>(24, 7), {}}, chainBlock, {0xFFFFFF54, {}, {}}};

  const std::vector<U8> bytes = bytesOf(blocks);
  std::vector<blockS> read;
  std::string message;
  ASSERT_EQ(readBlocks(bytes.data(), bytes.size(), read, message), IFX_OK) << message;
  EXPECT_EQ(read, blocks);
  modifierChainS back;
  ASSERT_EQ(readChainBlock(read[1], back, message), IFX_OK) << message;
  EXPECT_EQ(back, chain);
  EXPECT_EQ(read[1].data.size() % 4, 0u) << "inner blocks start 4-aligned in the chain's data";
}

struct damageS {
  const char* name;
  std::vector<U8> bytes;
  const char* message;
};

// Takes the bytes by value, so the caller's good bytes stay whole for the next case. The value
// goes in low byte first, and at + 3 must lie inside the bytes, as nothing here checks it.
std::vector<U8> withU32(std::vector<U8> bytes, size_t at, U32 value) {
  for (int n = 0; n < 4; ++n) bytes[at + n] = static_cast<U8>(value >> (8 * n));
  return bytes;
}

TEST(u3dBlockFrame, NamesTheBlockAndWhatRunsPastTheData) {
  // Block 0 takes 12 + 4 = 16 bytes. Block 1 has its type at 16, data size at 20, meta size at 24,
  // data at 28 and pair count at 32. Its 14 bytes of meta data end at 46 and are padded to 48, so
  // cutting two bytes removes padding only and is still refused.
  const std::vector<U8> good = bytesOf({{0xFFFFFF54, {1, 2, 3, 4}, {}}, {0xFFFFFF51, {9}, {{0, "a", "b"}}}});
  const damageS cases[] = {
      {"a header cut short", std::vector<U8>(good.begin(), good.begin() + 24),
       "block 1 at byte 16: the block header runs past the data"},
      {"a data size past the end", withU32(good, 20, 100),
       "block 1 at byte 16 (type 0xFFFFFF51): its data size 100 runs past the data"},
      {"a meta-data size past the end", withU32(good, 24, 40),
       "block 1 at byte 16 (type 0xFFFFFF51): its meta-data size 40 runs past the data"},
      {"a pair count beyond the meta data", withU32(good, 32, 2),
       "block 1 at byte 16 (type 0xFFFFFF51): its meta data does not hold its pairs"},
      {"meta data longer than its pairs", withU32(good, 24, 15),
       "block 1 at byte 16 (type 0xFFFFFF51): its meta data does not hold its pairs"},
      {"a data size running into the padding of the end", std::vector<U8>(good.begin(), good.end() - 2),
       "block 1 at byte 16 (type 0xFFFFFF51): its meta-data size 14 runs past the data"},
  };
  for (const damageS& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<blockS> blocks;
    std::string message;
    EXPECT_EQ(readBlocks(c.bytes.data(), c.bytes.size(), blocks, message), IFX_E_INVALID_FILE);
    EXPECT_EQ(message, c.message);
    // Block 0 is intact in these cases, yet it must not be handed out when block 1 fails.
    EXPECT_TRUE(blocks.empty());
  }
}

TEST(u3dBlockFrame, RefusesAChainWhoseBlocksDoNotFillItOrCarryItsName) {
  // makeChainBlock accepts inner blocks of another name, so a chain that only the reader refuses
  // can be built here.
  auto chainOf = [](std::vector<blockS> inner, U32 attributes = 0) {
    modifierChainS chain;
    chain.name = "Nut 1";
    chain.attributes = attributes;
    chain.blocks = std::move(inner);
    blockS block;
    EXPECT_EQ(makeChainBlock(chain, block), IFX_OK);
    return block;
  };
  const blockS good = chainOf({namedBlock(0xFFFFFF22, "Nut 1", 0)});
  blockS miscounted = good;
  miscounted.data = withU32(good.data, 16, 2);  // "Nut 1" (7 bytes), type, attributes, padding to 16
  blockS cut = good;
  // The inner block starts at 20 and fills 12 + 20 bytes, 52 in all. With 48 left, 16 bytes follow
  // its header, too few for a data size of 19.
  cut.data.resize(cut.data.size() - 4);
  blockS badAttributes = good;
  // The attributes follow the 7 bytes of the name and the 4 of the chain type, so they start at
  // 11.
  badAttributes.data = withU32(good.data, 11, 4);
  struct caseS {
    const char* name;
    blockS block;
    const char* message;
  } cases[] = {
      {"another block type", {0xFFFFFF22, good.data, {}}, "block type 0xFFFFFF22 is no modifier chain"},
      {"a count other than its blocks", miscounted,
       "modifier chain \"Nut 1\": it counts 2 blocks and holds 1"},
      {"an inner block running past the chain", cut,
       "modifier chain \"Nut 1\": block 0 at byte 0 (type 0xFFFFFF22): its data size 19 runs past the data"},
      {"a block of another name", chainOf({namedBlock(0xFFFFFF22, "Bolt 0", 0)}),
       "modifier chain \"Nut 1\": its block 0 does not carry the chain's name"},
      {"unknown attributes", badAttributes,
       "modifier chain \"Nut 1\": chain type 0 or attributes 0x00000004 unknown"},
      {"no data",
       {modifierChainBlock, {}, {}},
       "modifier chain \"\": its data does not hold the chain's header"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    modifierChainS chain;
    std::string message;
    EXPECT_EQ(readChainBlock(c.block, chain, message), IFX_E_INVALID_FILE);
    EXPECT_EQ(message, c.message);
    EXPECT_TRUE(chain.blocks.empty());
  }
}

TEST(u3dBlockFrame, RefusesToWriteWhatTheFrameCannotHold) {
  std::vector<U8> out;
  // Key and text value have U16 lengths, so 0x10000 is the first length that does not fit.
  EXPECT_EQ(appendBlock({1, {}, {{0, std::string(0x10000, 'k'), "v"}}}, out), IFX_E_INVALID_RANGE);
  EXPECT_EQ(appendBlock({1, {}, {{0, "k", std::string(0x10000, 'v')}}}, out), IFX_E_INVALID_RANGE);
  // A refused block leaves nothing behind, not even its header.
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(appendBlock({1, {}, {{metaPairS::binary, "k", std::string(0x10000, 'v')}}}, out), IFX_OK)
      << "a binary value has a U32 length";
  modifierChainS chain;
  blockS block;
  chain.chainType = 3;
  EXPECT_EQ(makeChainBlock(chain, block), IFX_E_INVALID_RANGE);
  // The type is valid again, so the attributes alone cause the next refusal.
  chain.chainType = 0;
  chain.attributes = 4;
  EXPECT_EQ(makeChainBlock(chain, block), IFX_E_INVALID_RANGE);
}

}  // namespace
