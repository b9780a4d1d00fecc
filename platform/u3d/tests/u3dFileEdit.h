// Changing U3D files in tests: a file's blocks read with the stand-in's block frame, changed and
// written back with the header's file size fixed up, and the blocks a test adds (plain blocks of a
// name, chains of one block).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "u3d/stream/u3dBitStream.h"
#include "u3d/stream/u3dBlockFrame.h"

namespace u3dedit {

// The blocks of a file, to be changed and written back with the header's file size fixed up.
struct editedFileS {
  explicit editedFileS(const std::vector<U8>& bytes) {
    std::string message;
    EXPECT_EQ(u3dstream::readBlocks(bytes.data(), bytes.size(), blocks, message), IFX_OK) << message;
  }
  size_t find(U32 type) const {
    for (size_t n = 0; n < blocks.size(); ++n) {
      if (blocks[n].type == type) return n;
    }
    ADD_FAILURE() << "no block of type " << type;
    return 0;
  }
  std::vector<U8> bytes() const {
    std::vector<U8> out;
    for (const u3dstream::blockS& block : blocks) EXPECT_EQ(u3dstream::appendBlock(block, out), IFX_OK);
    const U64 size = out.size();
    for (int n = 0; n < 8; ++n)
      out[12 + 12 + n] = static_cast<U8>(size >> (8 * n));  // the header's file size
    return out;
  }
  std::vector<u3dstream::blockS> blocks;
};

// The U32 at the offset of the data.
inline void setU32(std::vector<U8>& data, size_t at, U32 value) {
  for (int n = 0; n < 4; ++n) data.at(at + n) = static_cast<U8>(value >> (8 * n));
}

// A block of the type: a name and what follows, its compressed values coded or (compression
// false, as profile 0x4 has them) plain.
inline u3dstream::blockS plainBlock(U32 type, const std::string& name,
                                    const std::function<void(u3dstream::bitWriterC&)>& rest,
                                    bool compression = true) {
  u3dstream::bitWriterC writer(compression);
  writer.writeString(std::string_view(name));
  rest(writer);
  return {type, writer.finish(), {}};
}

inline u3dstream::blockS chainOf(const std::string& name, U32 type,
                                 const std::vector<u3dstream::blockS>& inner) {
  u3dstream::modifierChainS chain;
  chain.name = name;
  chain.chainType = type;
  chain.blocks = inner;
  u3dstream::blockS block;
  EXPECT_EQ(u3dstream::makeChainBlock(chain, block), IFX_OK);
  return block;
}

inline u3dstream::blockS chainOf(const std::string& name, U32 type, const u3dstream::blockS& inner) {
  return chainOf(name, type, std::vector<u3dstream::blockS>{inner});
}

}  // namespace u3dedit
