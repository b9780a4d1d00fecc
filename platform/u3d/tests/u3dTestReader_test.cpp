// The test reader refuses files whose sizes do not add up: a file the write manager wrote, then
// damaged in one place at a time.
#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "u3d/IFXIdentifiers.h"
#include "u3d/IFXModifier.h"
#include "u3d/IFXNode.h"
#include "u3d/IFXSceneGraph.h"
#include "u3dTestReader.h"
#include "u3dTestSupport.h"

namespace {

using u3dtest::sdkFolderC;

// Overwrites four bytes in place, low byte first, so 28 becomes 1C 00 00 00. The vector never
// grows: a place that does not fit makes at() throw std::out_of_range, which ends the test as a
// failure.
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int n = 0; n < 4; ++n) bytes.at(at + n) = static_cast<uint8_t>(value >> (8 * n));
}

// A scene of one model node with a CLOD modifier, as written by the write manager.
std::vector<uint8_t> writtenScene() {
  sdkFolderC sdk("reader");
  EXPECT_EQ(sdk.initialize(), IFX_OK);
  std::vector<uint8_t> bytes;
  {
    // Lives in an inner scope so that its destructor releases the services, graph, palette and
    // world node before uninitialize() is called.
    u3dtest::sceneS scene(sdk);
    IFXModel* model = scene.node<IFXModel>(CID_IFXModel, IID_IFXModel, L"Bolt 10", scene.world);
    IFXModifierChain* chain = nullptr;
    IFXCLODModifier* clod = nullptr;
    EXPECT_EQ(model->GetModifierChain(&chain), IFX_OK);
    EXPECT_EQ(sdk.create(CID_IFXCLODModifier, IID_IFXCLODModifier, &clod), IFX_OK);
    EXPECT_EQ(clod->SetSceneGraph(scene.graph), IFX_OK);
    EXPECT_EQ(chain->AddModifier(*clod, IFXModifierChain::END, 1), IFX_OK);
    EXPECT_EQ(scene.graph->Mark(), IFX_OK);
    // written() also reads the file back through readFile, so a file the reader refuses throws
    // here already. Its result is dropped, since the cases need the raw bytes.
    scene.written("reader.u3d");
    std::ifstream in(u3dtest::testPath("reader.u3d"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // sceneS releases its own pointers alone; the references taken here from node(),
    // GetModifierChain() and create() are given back by hand, while the SDK is still initialized.
    for (IFXUnknown* object : std::initializer_list<IFXUnknown*>{clod, chain, model}) object->Release();
  }
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
  return bytes;
}

TEST(u3dTestReader, RefusesEveryFileWhoseSizesOrPaddingDoNotAddUp) {
  const std::vector<uint8_t> good = writtenScene();
  const u3dread::fileT file = u3dread::readFile(good);
  ASSERT_EQ(file.blocks.size(), 1u);
  const u3dread::blockT& chainBlock = file.blocks[0];
  const u3dread::chainT chain = u3dread::readChain(chainBlock);
  ASSERT_EQ(chain.blocks.size(), 2u);
  // Places in the file, from what the reader found: the chain's data, its alignment and count,
  // the inner blocks.
  const size_t chainData = chainBlock.offset + 12;
  // The chain's data starts with a two-byte name length, the name, and two U32 (type and
  // attributes). This holds for a chain without bounds; the check of node.offset below would catch
  // another layout.
  const size_t alignment = chainData + 2 + chain.name.size() + 8;
  ASSERT_NE(alignment % 4, 0u) << "the chain's name leaves alignment bytes";
  // Rounds up to the next multiple of 4. With a name of 7 bytes the alignment starts 17 bytes into
  // the data and the count lies at 20, leaving three alignment bytes.
  const size_t count = (alignment + 3) & ~size_t{3};
  const u3dread::blockT& node = chain.blocks[0];
  const u3dread::blockT& clod = chain.blocks[1];
  // The first inner block follows the U32 count directly, so this confirms the computed places
  // before any case writes to them.
  ASSERT_EQ(node.offset, count + 4);

  struct caseS {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // Block headers take 12 bytes, with the type at 0 and the data size at 4. In the file header's
  // data, version, profile and declaration size take another 12, so 12 + 12 is the low half of the
  // 64-bit file size.
  const caseS cases[] = {
      {"the last byte cut off", [](auto& b) { b.pop_back(); }},
      {"four bytes more than the header's file size", [](auto& b) { b.insert(b.end(), 4, 0); }},
      {"the header's file size one more",
       [](auto& b) { putU32(b, 12 + 12, static_cast<uint32_t>(b.size() + 1)); }},
      {"no file header first", [](auto& b) { putU32(b, 0, 0xFFFFFF14); }},
      {"the header's data size 28", [](auto& b) { putU32(b, 4, 28); }},
      {"a non-zero alignment byte in the chain", [&](auto& b) { b.at(alignment) = 1; }},
      {"the chain counting one block more", [&](auto& b) { putU32(b, count, 3); }},
      {"the chain's data size running past the file",
       [&](auto& b) { putU32(b, chainBlock.offset + 4, static_cast<uint32_t>(b.size())); }},
      {"an inner block's data size running past the chain",
       [&](auto& b) {
         // The 100 more than covers what lies between and after the two data parts: a 12-byte
         // header and at most 6 bytes of padding.
         putU32(b, node.offset + 4, static_cast<uint32_t>(node.data.size() + clod.data.size() + 100));
       }},
      {"a non-zero padding byte after an inner block's data",
       [&](auto& b) { b.at(node.offset + 12 + node.data.size()) = 7; }},
      {"an inner block not carrying the chain's name", [&](auto& b) { b.at(clod.offset + 12 + 2) = 'X'; }},
      {"a node whose data holds a byte more than its fields",
       [&](auto& b) { putU32(b, node.offset + 4, static_cast<uint32_t>(node.data.size() + 1)); }},
  };
  // Two cases need this padding: one writes into it, the other lengthens the data by a byte. A
  // size of 61 or 62 pads to 64 alike, so the frame still adds up and it is left to readNode to
  // notice the surplus byte.
  ASSERT_NE(node.data.size() % 4, 0u) << "the node's data leaves padding";
  for (const caseS& c : cases) {
    // A fresh copy for each case keeps the damages from adding up.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    // Runs all stages, as the damage may show in the frame, the chain or a block's fields. A
    // missing block would throw std::out_of_range from at(), which does not count as damageC.
    EXPECT_THROW(
        {
          const u3dread::fileT damaged = u3dread::readFile(bytes);
          const u3dread::chainT inner = u3dread::readChain(damaged.blocks.at(0));
          u3dread::readNode(inner.blocks.at(0));
          u3dread::readClodModifier(inner.blocks.at(1));
        },
        u3dread::damageC)
        << c.what;
  }
}

// The reader's own decoder against the coder's known vectors (U3D.md): each data decodes to its
// values and closes exactly at its end.
TEST(u3dTestReader, TheDecoderReadsTheKnownVectorsOfTheBitCoder) {
  enum class readE { u8, u16, u32, f32, string, compressed };
  struct readS {
    readE kind;
    uint32_t context;  // compressed values
    uint64_t value;    // f32: its bits; string: unused
  };
  struct caseS {
    const char* what;
    std::vector<uint8_t> data;
    std::vector<readS> reads;
  };
  // Plain values lie low byte first, and a string follows its two-byte length: 02 00 61 62 is
  // "ab". Static context 0x400 + n has the values 0 to n - 1, so 0x403 gives 0 to 2.
  const caseS cases[] = {
      {"plain values",
       {0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0x00, 0x00, 0x80, 0x3F, 0x02, 0x00, 0x61, 0x62},
       {{readE::u8, 0, 0x12},
        {readE::u16, 0, 0x3456},
        {readE::u32, 0, 0x789ABCDE},
        {readE::f32, 0, 0x3F800000},
        {readE::string, 0, 0}}},
      {"a static context",
       {0xF4, 0xE6, 0x03, 0x00, 0x00},
       {{readE::compressed, 0x403, 0}, {readE::compressed, 0x403, 1}, {readE::compressed, 0x403, 2}}},
      {"a dynamic context with an escape",
       {0x00, 0x00, 0x00, 0x00, 0xFB, 0xFF, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
       {{readE::compressed, 1, 0},
        {readE::compressed, 1, 0},
        {readE::compressed, 1, 0},
        {readE::compressed, 1, 5}}},
      {"compressed and plain values mixed",
       {0x2D, 0x3D, 0x00, 0x00, 0x00, 0x78, 0xF7, 0x05, 0x00, 0x00, 0x00, 0x00},
       {{readE::compressed, 0x408, 5},
        {readE::u8, 0, 0xA5},
        {readE::compressed, 1, 7},
        {readE::u16, 0, 0xBEEF}}},
      {"a static context of one value",
       {0x00, 0x00, 0x00, 0x00},
       {{readE::compressed, 0x401, 0}, {readE::compressed, 0x401, 0}}},
      {"one base-mesh face",
       {0x00, 0x00, 0x00, 0x00, 0xC0, 0xD1, 0x5A, 0x0B, 0x00, 0x00},
       {{readE::compressed, 1, 0},
        {readE::compressed, 0x403, 0},
        {readE::compressed, 0x403, 0},
        {readE::compressed, 0x404, 0},
        {readE::compressed, 0x403, 1},
        {readE::compressed, 0x403, 1},
        {readE::compressed, 0x404, 1},
        {readE::compressed, 0x403, 2},
        {readE::compressed, 0x403, 2},
        {readE::compressed, 0x404, 2}}},
  };
  for (const caseS& c : cases) {
    // The decoder keeps a reference to the data, which must outlive it. Each case needs a new one,
    // since position and dynamic counts carry over from read to read.
    u3dread::bitDecoderC in(c.data, c.what);
    for (size_t n = 0; n < c.reads.size(); ++n) {
      const readS& r = c.reads[n];
      switch (r.kind) {
        case readE::u8:
          EXPECT_EQ(in.u8(), r.value) << c.what << " " << n;
          break;
        case readE::u16:
          EXPECT_EQ(in.u16(), r.value) << c.what << " " << n;
          break;
        case readE::u32:
          EXPECT_EQ(in.u32(), r.value) << c.what << " " << n;
          break;
        case readE::f32:
          // Compares the bits, so the float must match exactly.
          EXPECT_EQ(std::bit_cast<uint32_t>(in.f32()), r.value) << c.what << " " << n;
          break;
        case readE::string:
          // The expected text is fixed here because readS holds numbers alone; another string case
          // would need a field for it.
          EXPECT_EQ(in.string(), "ab") << c.what;
          break;
        case readE::compressed:
          EXPECT_EQ(in.compressed(r.context), r.value) << c.what << " " << n;
          break;
      }
    }
    EXPECT_NO_THROW(in.end(c.what)) << c.what;
  }
  // A byte more than the values, and a closing value other than 0, are damage.
  const std::vector<uint8_t> longer = {0x00, 0x00, 0x00, 0x00, 0x00};
  // The one value of 0x401 takes no bits, so the first four bytes are the closing U32 and the
  // fifth is surplus, refused although it is zero.
  u3dread::bitDecoderC extra(longer, "longer");
  extra.compressed(0x401);
  EXPECT_THROW(extra.end("longer"), u3dread::damageC);
  const std::vector<uint8_t> unclosed = {0xF4, 0xE6, 0x03, 0x10, 0x00};
  u3dread::bitDecoderC open(unclosed, "unclosed");
  // Reads the same three values as the static vector above; the changed fourth byte lies in the
  // closing U32, so the damage shows first in end().
  for (uint32_t v = 0; v < 3; ++v) open.compressed(0x403);
  EXPECT_THROW(open.end("unclosed"), u3dread::damageC);
}

}  // namespace
