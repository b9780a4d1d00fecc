/*
 * Turns blocks into bytes and back, and packs a modifier chain as a block whose data holds further
 * blocks. Writing goes through appendBlock, which makeChainBlock calls for each inner block;
 * reading goes through readBlocks, which readChainBlock calls again on the bytes after the chain's
 * header. The frame is read by a byte cursor that checks a length before it moves, while the
 * chain's header fields go through the bit coder. Both directions rely on the same rounding to 4
 * bytes, so a change on one side must be made on the other.
 */
#include "u3dBlockFrame.h"

#include <cstdio>
#include <cstring>

#include "u3dBitStream.h"

namespace u3dstream {
namespace {

// Rounds up to a multiple of 4: 13 becomes 16, while 0 and 16 stay as they are.
constexpr size_t padded(size_t size) { return (size + 3) & ~size_t{3}; }

void putU32(std::vector<U8>& out, U32 value) {
  for (int n = 0; n < 4; ++n) out.push_back(static_cast<U8>(value >> (8 * n)));
}

// Little-endian reads from a span of bytes that fail past its end.
class bytesC {
 public:
  // Each read tests left() before it moves at_, so at_ stays within size_ and the subtraction in
  // left() cannot wrap.
  bytesC(const U8* data, size_t size) : data_(data), size_(size) {}
  size_t left() const { return size_ - at_; }
  size_t at() const { return at_; }
  bool u32(U32& value) {
    if (left() < 4) return false;
    value = 0;
    for (int n = 0; n < 4; ++n) value |= U32{data_[at_ + n]} << (8 * n);
    at_ += 4;
    return true;
  }
  bool u16(U16& value) {
    if (left() < 2) return false;
    value = static_cast<U16>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return true;
  }
  bool bytes(size_t count, std::string& out) {
    if (left() < count) return false;
    out.assign(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return true;
  }
  bool skip(size_t count) {
    if (left() < count) return false;
    at_ += count;
    return true;
  }
  bool string(std::string& out) {
    U16 length = 0;
    // If the length is there but its bytes are not, the position stays past the length; the
    // callers give up at the first failure, so it is not set back.
    return u16(length) && bytes(length, out);
  }

 private:
  const U8* data_;
  size_t size_;
  size_t at_ = 0;
};

std::string hex(U32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

IFXRESULT damage(std::string& message, std::string text) {
  message = std::move(text);
  return IFX_E_INVALID_FILE;
}

bool readMeta(const U8* data, size_t size, std::vector<metaPairS>& pairs) {
  // A block without meta data has size 0 and not even a count, just as appendBlock writes it.
  if (size == 0) return true;
  bytesC in(data, size);
  U32 count = 0;
  // A pair takes at least 8 bytes (attributes 4, key length 2, text length 2), so 20 bytes left
  // allow a count of at most 2. Without this bound a damaged count would size the vector before a
  // single pair is read.
  if (!in.u32(count) || count > in.left() / 8) return false;
  pairs.resize(count);
  for (metaPairS& pair : pairs) {
    if (!in.u32(pair.attributes) || !in.string(pair.key)) return false;
    if (pair.attributes & metaPairS::binary) {
      U32 length = 0;
      if (!in.u32(length) || !in.bytes(length, pair.value)) return false;
    } else if (!in.string(pair.value)) {
      return false;
    }
  }
  return in.left() == 0;
}

}  // namespace

IFXRESULT appendBlock(const blockS& block, std::vector<U8>& out) {
  // The meta data is built apart because its size goes into the header ahead of it, and because a
  // pair that is out of range must leave out untouched.
  std::vector<U8> meta;
  if (!block.meta.empty()) {
    putU32(meta, static_cast<U32>(block.meta.size()));
    for (const metaPairS& pair : block.meta) {
      const bool binary = pair.attributes & metaPairS::binary;
      // Only a binary value has a U32 length; keys and text values carry a U16 length.
      if (pair.key.size() > 0xFFFF || (!binary && pair.value.size() > 0xFFFF) ||
          pair.value.size() > 0xFFFFFFFFu) {
        return IFX_E_INVALID_RANGE;
      }
      putU32(meta, pair.attributes);
      meta.push_back(static_cast<U8>(pair.key.size()));
      meta.push_back(static_cast<U8>(pair.key.size() >> 8));
      meta.insert(meta.end(), pair.key.begin(), pair.key.end());
      if (binary) {
        putU32(meta, static_cast<U32>(pair.value.size()));
      } else {
        meta.push_back(static_cast<U8>(pair.value.size()));
        meta.push_back(static_cast<U8>(pair.value.size() >> 8));
      }
      meta.insert(meta.end(), pair.value.begin(), pair.value.end());
    }
  }
  if (block.data.size() > 0xFFFFFFFFu || meta.size() > 0xFFFFFFFFu) return IFX_E_INVALID_RANGE;
  putU32(out, block.type);
  putU32(out, static_cast<U32>(block.data.size()));
  putU32(out, static_cast<U32>(meta.size()));
  out.insert(out.end(), block.data.begin(), block.data.end());
  // The padding is reckoned from the data's own size, not from out's, so blocks stay aligned only
  // if out was a multiple of 4 long on entry. Data of 5 bytes gets 3 zeros.
  out.resize(out.size() + padded(block.data.size()) - block.data.size(), 0);
  out.insert(out.end(), meta.begin(), meta.end());
  out.resize(out.size() + padded(meta.size()) - meta.size(), 0);
  return IFX_OK;
}

IFXRESULT readBlocks(const U8* bytes, size_t size, std::vector<blockS>& blocks, std::string& message) {
  blocks.clear();
  bytesC in(bytes, size);
  while (in.left() > 0) {
    const size_t start = in.at();
    const std::string where = "block " + std::to_string(blocks.size()) + " at byte " + std::to_string(start);
    blockS block;
    U32 dataSize = 0, metaSize = 0;
    if (!in.u32(block.type) || !in.u32(dataSize) || !in.u32(metaSize)) {
      blocks.clear();
      return damage(message, where + ": the block header runs past the data");
    }
    // The padded size is tested, so the last block must bring its padding too. The padding is
    // skipped without a look at its values.
    if (padded(dataSize) > in.left()) {
      blocks.clear();
      return damage(message, where + " (type " + hex(block.type) + "): its data size " +
                                 std::to_string(dataSize) + " runs past the data");
    }
    block.data.assign(bytes + in.at(), bytes + in.at() + dataSize);
    (void)in.skip(padded(dataSize));
    if (padded(metaSize) > in.left()) {
      blocks.clear();
      return damage(message, where + " (type " + hex(block.type) + "): its meta-data size " +
                                 std::to_string(metaSize) + " runs past the data");
    }
    // Gets the size without padding, since readMeta demands that the pairs use up every byte it is
    // given.
    if (!readMeta(bytes + in.at(), metaSize, block.meta)) {
      blocks.clear();
      return damage(message,
                    where + " (type " + hex(block.type) + "): its meta data does not hold its pairs");
    }
    (void)in.skip(padded(metaSize));
    blocks.push_back(std::move(block));
  }
  return IFX_OK;
}

IFXRESULT makeChainBlock(const modifierChainS& chain, blockS& block) {
  constexpr U32 known = modifierChainS::boundingSphere | modifierChainS::boundingBox;
  if (chain.chainType > 2 || (chain.attributes & ~known)) return IFX_E_INVALID_RANGE;
  bitWriterC writer;
  if (const IFXRESULT result = writer.writeString(std::string_view(chain.name)); IFXFAILURE(result))
    return result;
  writer.writeU32(chain.chainType);
  writer.writeU32(chain.attributes);
  if (chain.attributes & modifierChainS::boundingSphere) {
    for (F32 value : chain.sphere) writer.writeF32(value);
  }
  if (chain.attributes & modifierChainS::boundingBox) {
    for (F32 value : chain.box) writer.writeF32(value);
  }
  // With plain values only, finish adds no closing U32, so the header is exactly the bytes written
  // above.
  std::vector<U8> data = writer.finish();
  // The inner blocks need a 4-byte boundary: for the name "abc" the header takes 2 + 3 + 4 + 4 =
  // 13 bytes, the count goes to byte 16 and the first inner block to byte 20.
  data.resize(padded(data.size()), 0);
  putU32(data, static_cast<U32>(chain.blocks.size()));
  for (const blockS& inner : chain.blocks) {
    if (const IFXRESULT result = appendBlock(inner, data); IFXFAILURE(result)) return result;
  }
  block.type = modifierChainBlock;
  block.data = std::move(data);
  block.meta.clear();
  return IFX_OK;
}

IFXRESULT readChainBlock(const blockS& block, modifierChainS& chain, std::string& message) {
  chain = modifierChainS{};
  if (block.type != modifierChainBlock)
    return damage(message, "block type " + hex(block.type) + " is no modifier chain");
  bitReaderC reader(block.data.data(), block.data.size());
  IFXRESULT result = reader.readString(chain.name);
  if (IFXSUCCESS(result)) result = reader.readU32(chain.chainType);
  if (IFXSUCCESS(result)) result = reader.readU32(chain.attributes);
  // Built after the name is read, so that the messages below can quote it.
  const std::string where = "modifier chain \"" + chain.name + "\"";
  if (IFXFAILURE(result)) return damage(message, where + ": its data does not hold the chain's header");
  constexpr U32 known = modifierChainS::boundingSphere | modifierChainS::boundingBox;
  if (chain.chainType > 2 || (chain.attributes & ~known)) {
    return damage(message, where + ": chain type " + std::to_string(chain.chainType) + " or attributes " +
                               hex(chain.attributes) + " unknown");
  }
  if (chain.attributes & modifierChainS::boundingSphere) {
    // The first failure is kept and the remaining values are not read; it is answered once,
    // together with the count below.
    for (F32& value : chain.sphere) result = IFXSUCCESS(result) ? reader.readF32(value) : result;
  }
  if (chain.attributes & modifierChainS::boundingBox) {
    for (F32& value : chain.box) result = IFXSUCCESS(result) ? reader.readF32(value) : result;
  }
  // Nothing compressed so far: the reader's position is a whole number of plain bytes.
  const size_t header = padded(reader.bitPosition() / 8);
  // The count and the inner blocks are framed by bytes, so a second cursor over the same data
  // takes over where the bit reader stopped, rounded up to the boundary.
  bytesC in(block.data.data(), block.data.size());
  U32 count = 0;
  if (IFXFAILURE(result) || !in.skip(header) || !in.u32(count)) {
    return damage(message, where + ": its data does not hold the chain's header");
  }
  std::string inner;
  // The inner message numbers blocks and bytes from the first inner block, not from the start of
  // the file; the chain's name put before it tells which chain is meant.
  if (IFXFAILURE(readBlocks(block.data.data() + in.at(), in.left(), chain.blocks, inner))) {
    return damage(message, where + ": " + inner);
  }
  if (chain.blocks.size() != count) {
    const size_t found = chain.blocks.size();
    chain.blocks.clear();
    return damage(message, where + ": it counts " + std::to_string(count) + " blocks and holds " +
                               std::to_string(found));
  }
  // Each inner block's data begins with a name, which a fresh reader takes from the front; the
  // rest of the data is not examined here.
  for (size_t n = 0; n < chain.blocks.size(); ++n) {
    bitReaderC names(chain.blocks[n].data.data(), chain.blocks[n].data.size());
    std::string name;
    if (IFXFAILURE(names.readString(name)) || name != chain.name) {
      chain.blocks.clear();
      return damage(message, where + ": its block " + std::to_string(n) + " does not carry the chain's name");
    }
  }
  return IFX_OK;
}

}  // namespace u3dstream
