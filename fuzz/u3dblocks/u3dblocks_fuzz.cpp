// Reads any bytes as U3D blocks: the frame, the chains inside modifier chain blocks, and each
// block's data through the bit coder with reads of every kind chosen by the data's first bytes.
// What reads as blocks writes back to bytes that read as the same blocks.
#include <cstdint>
#include <string>
#include <vector>

#include "u3d/stream/u3dBitStream.h"
#include "u3d/stream/u3dBlockFrame.h"

namespace {

using namespace u3dstream;

void readValues(const std::vector<U8>& data, bool compression) {
  if (data.empty()) return;
  bitReaderC reader(data.data(), data.size(), compression);
  // A bound on the reads: static range 1 takes no bits, so the reader's end alone need not come.
  const size_t reads = data.size() * 8 + 16;
  static constexpr U32 contexts[] = {0, 1, 2, 0x3FF, 0x401, 0x403, 0x404, 0x43FE, 0x43FF};
  for (size_t n = 0; n < reads; ++n) {
    const U8 choice = data[n % std::min<size_t>(data.size(), 16)] ^ static_cast<U8>(n);
    const U32 context = contexts[(choice >> 4) % std::size(contexts)];
    IFXRESULT result = IFX_OK;
    switch (choice % 10) {
      case 0: {
        U8 v;
        result = reader.readU8(v);
        break;
      }
      case 1: {
        U16 v;
        result = reader.readU16(v);
        break;
      }
      case 2: {
        U32 v;
        result = reader.readU32(v);
        break;
      }
      case 3: {
        F64 v;
        result = reader.readF64(v);
        break;
      }
      case 4: {
        std::string v;
        result = reader.readString(v);
        break;
      }
      case 5: {
        IFXString v;
        result = reader.readString(v);
        break;
      }
      case 6: {
        U8 v;
        result = reader.readCompressedU8(context, v);
        break;
      }
      case 7: {
        U16 v;
        result = reader.readCompressedU16(context, v);
        break;
      }
      case 8: {
        U32 v;
        result = reader.readCompressedU32(context, v);
        break;
      }
      default:
        result = reader.finish();
        break;
    }
    if (IFXFAILURE(result)) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<blockS> blocks;
  std::string message;
  if (IFXFAILURE(readBlocks(data, size, blocks, message))) {
    if (message.empty()) __builtin_trap();  // a failure always says what is wrong
    readValues(std::vector<U8>(data, data + size), true);
    return 0;
  }
  std::vector<U8> again;
  for (const blockS& block : blocks) {
    if (IFXFAILURE(appendBlock(block, again))) __builtin_trap();
  }
  std::vector<blockS> reread;
  if (IFXFAILURE(readBlocks(again.data(), again.size(), reread, message)) || reread != blocks)
    __builtin_trap();
  for (const blockS& block : blocks) {
    readValues(block.data, block.type % 2 == 0);
    if (block.type != modifierChainBlock) continue;
    modifierChainS chain;
    if (IFXSUCCESS(readChainBlock(block, chain, message))) {
      for (const blockS& inner : chain.blocks) readValues(inner.data, true);
    }
  }
  return 0;
}
