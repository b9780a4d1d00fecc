// The block frame of U3D files: a block is its U32 type, U32 data size, U32 meta-data size, the
// data, zero bytes to a 4-byte boundary, the meta data and zero bytes to a 4-byte boundary.
// Sizes exclude the padding; every block starts 4-aligned. A modifier chain block holds further
// complete blocks inside its data.
#pragma once

#include <string>
#include <vector>

#include "u3d/IFXDataTypes.h"

namespace u3dstream {

inline constexpr U32 modifierChainBlock = 0xFFFFFF14;

// One meta-data pair: a key and a text value, or (attribute bit 0x1) a binary value.
struct metaPairS {
  static constexpr U32 binary = 0x1;
  U32 attributes = 0;
  std::string key;    // UTF-8
  std::string value;  // UTF-8 text or bytes
  friend bool operator==(const metaPairS&, const metaPairS&) = default;
};

struct blockS {
  U32 type = 0;
  std::vector<U8> data;
  std::vector<metaPairS> meta;
  friend bool operator==(const blockS&, const blockS&) = default;
};

// Appends the block's bytes to out: IFX_E_INVALID_RANGE (out unchanged) for a meta-data key or
// text longer than 65535 bytes or data beyond the U32 sizes.
IFXRESULT appendBlock(const blockS& block, std::vector<U8>& out);

// Reads the blocks that fill the bytes exactly, in order. IFX_E_INVALID_FILE (with message
// naming the block and what is wrong; blocks cleared) for a header, size or meta data running
// past the bytes, a meta data of another length than its pairs, or bytes left after the last
// block.
IFXRESULT readBlocks(const U8* bytes, size_t size, std::vector<blockS>& blocks, std::string& message);

// A modifier chain: its name, type (0 node, 1 model resource, 2 texture resource), bounds and
// blocks, position 0 the node, generator or texture and the later positions its modifiers, all
// carrying the chain's name.
struct modifierChainS {
  static constexpr U32 boundingSphere = 0x1;
  static constexpr U32 boundingBox = 0x2;
  std::string name;  // UTF-8
  U32 chainType = 0;
  U32 attributes = 0;
  F32 sphere[4] = {};
  F32 box[6] = {};
  std::vector<blockS> blocks;
  friend bool operator==(const modifierChainS&, const modifierChainS&) = default;
};

// The chain as a modifier chain block: IFX_E_INVALID_RANGE for a name beyond 65535 bytes, a
// chain type above 2 or unknown attribute bits.
IFXRESULT makeChainBlock(const modifierChainS& chain, blockS& block);
// Reads a modifier chain block: IFX_E_INVALID_FILE (message set) for another block type, data
// that does not hold the chain, a count of blocks other than those that fill it, or a block that
// does not carry the chain's name.
IFXRESULT readChainBlock(const blockS& block, modifierChainS& chain, std::string& message);

}  // namespace u3dstream
