// The bit coder of U3D block data: plain values and values compressed by an adaptive
// arithmetic coder in byte, dynamic and static contexts. Each block's data has a writer (or a
// reader) of its own, with its own histograms.
//
// Contexts: 0 is the uncompressed byte; 1 to 0x3FF are dynamic (adaptive); 0x401 to 0x43FE are
// static with the range context - 0x400 (values 0 to range - 1, all alike). Compressed writes in
// context 0 or from 0x43FF up, and all of them without compression (profile bit 0x4), are
// written uncompressed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "u3d/IFXString.h"

namespace u3dstream {

inline constexpr U32 byteContext = 0;
inline constexpr U32 lastDynamicContext = 0x3FF;
inline constexpr U32 staticContextBase = 0x400;
inline constexpr U32 lastStaticContext = 0x43FE;
// The static context of the range (1 to 0x3FFE).
constexpr U32 staticContext(U32 range) { return staticContextBase + range; }

class histogramC;

// The dynamic histograms of one block, made when a context is first used.
class contextSetC {
 public:
  contextSetC();
  ~contextSetC();
  histogramC& dynamic(U32 context);

 private:
  std::vector<std::unique_ptr<histogramC>> dynamic_;
};

// The state of the arithmetic coder that writer and reader share.
struct coderStateS {
  U32 low = 0;
  U32 high = 0xFFFF;
  U32 pending = 0;  // underflow bits not written yet
};

class bitWriterC {
 public:
  // compression false: the profile's no-compression bit, every compressed value goes plain.
  explicit bitWriterC(bool compression = true);
  ~bitWriterC();

  void writeU8(U8 value);
  void writeU16(U16 value);
  void writeU32(U32 value);
  void writeU64(U64 value);
  void writeI16(I16 value) { writeU16(static_cast<U16>(value)); }
  void writeI32(I32 value) { writeU32(static_cast<U32>(value)); }
  void writeF32(F32 value);
  void writeF64(F64 value);
  // U16 byte count and the bytes: IFX_E_INVALID_RANGE (nothing written) beyond 65535 bytes.
  IFXRESULT writeString(std::string_view utf8);
  // The string's UTF-8 form; IFX_E_INVALID_RANGE also for a character UTF-8 cannot hold.
  IFXRESULT writeString(const IFXString& text);

  // IFX_E_INVALID_RANGE (nothing written) for context 0x400 and for a value outside the range
  // of a static context.
  IFXRESULT writeCompressedU8(U32 context, U8 value) { return writeCompressed(context, value, 8); }
  IFXRESULT writeCompressedU16(U32 context, U16 value) { return writeCompressed(context, value, 16); }
  IFXRESULT writeCompressedU32(U32 context, U32 value) { return writeCompressed(context, value, 32); }

  // Ends the data: the closing U32 0 when a value was compressed, zero bits to a byte. Answers
  // the block data; the writer is spent.
  std::vector<U8> finish();

 private:
  IFXRESULT writeCompressed(U32 context, U32 value, unsigned width);
  void writeWidth(U32 value, unsigned width);
  void encode(U32 cumulative, U32 frequency, U32 total);
  void emit(unsigned bit);

  bool compression_;
  bool compressed_ = false;
  coderStateS state_;
  contextSetC contexts_;
  std::vector<U8> bytes_;
  size_t bits_ = 0;
};

// Reads what a bitWriterC wrote. Every read answers IFX_OK or a failure; after the first
// failure every read fails with it. Reading past the data answers IFX_E_END_OF_DATA; data that
// no writer makes (a code outside the coder's interval, a string that is not UTF-8)
// IFX_E_INVALID_FILE.
class bitReaderC {
 public:
  bitReaderC(const U8* data, size_t size, bool compression = true);
  ~bitReaderC();

  IFXRESULT readU8(U8& value);
  IFXRESULT readU16(U16& value);
  IFXRESULT readU32(U32& value);
  IFXRESULT readU64(U64& value);
  IFXRESULT readI16(I16& value);
  IFXRESULT readI32(I32& value);
  IFXRESULT readF32(F32& value);
  IFXRESULT readF64(F64& value);
  IFXRESULT readString(std::string& utf8);
  // IFX_E_INVALID_FILE also for bytes that are not UTF-8.
  IFXRESULT readString(IFXString& text);

  IFXRESULT readCompressedU8(U32 context, U8& value);
  IFXRESULT readCompressedU16(U32 context, U16& value);
  IFXRESULT readCompressedU32(U32 context, U32& value);

  // Ends the data as the writer ended it: after compressed values it reads the closing U32,
  // which must be 0 (IFX_E_INVALID_FILE). Data cut short fails here at the latest.
  IFXRESULT finish();

  // Bits taken so far, and the data's size in bits.
  size_t bitPosition() const { return position_; }
  size_t bitSize() const { return size_ * 8; }

 private:
  IFXRESULT readCompressed(U32 context, U32& value, unsigned width);
  IFXRESULT readWidth(U32& value, unsigned width);
  IFXRESULT readByte(U8& value);
  // The 16-bit code at the position (bits past the data read as 0).
  U32 code() const;
  unsigned bit(size_t index) const;
  // The coder's target of the total at the position: cumulative counts below the symbol it
  // falls on; IFX_E_INVALID_FILE when the code lies outside the interval.
  IFXRESULT target(U32 total, U32& value) const;
  // Takes the symbol out of the interval and moves the position past its bits.
  IFXRESULT advance(U32 cumulative, U32 frequency, U32 total);
  IFXRESULT fail(IFXRESULT result) { return failure_ = result; }

  const U8* data_;
  size_t size_;
  bool compression_;
  coderStateS state_;
  contextSetC contexts_;
  size_t position_ = 0;
  IFXRESULT failure_ = IFX_OK;
  bool compressed_ = false;
};

}  // namespace u3dstream
