// Binary data elements: a byte block stored as text inside the tree, so that any reader of the
// neutral-model files can recover the bytes. The element holds CODE (integer, 0: the 6-bit text
// code below), SIZE (integer, the number of bytes) and DATA (string, absent when SIZE is 0).
//
// The 6-bit text code: the bytes form one bit stream, each byte most significant bit first; every
// 6 bits make one character of the first 64 of kMetaBinAlphabet, the last one completed with zero
// bits. n bytes give exactly ceil(8n/6) characters, without separators, padding or length.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObject.h"

// Index 0 first. The encoder writes only the first 64 characters; the decoder reads every other
// character, the last 20 of this alphabet included, as 0.
inline constexpr char kMetaBinAlphabet[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ,;.:-_#'+*~!$%&/(){}=?";

// Regroups bit units in both directions. Reads count units of inBits bits from data (one unit per
// byte, each mapped through inMap and cut to its inBits low bits), writes units of outBits bits to
// out (one per byte, each mapped through outMap), most significant bit first. On entry outCount
// is the number of units wanted, at most ceil(count * inBits / outBits) (the last one completed
// with zero bits); on return the number written. Bit widths outside 1 to 8 write nothing. A
// missing map is the identity; inMap has 256 entries, outMap 2^outBits.
void metaBinToText(const uint8_t* data, int32_t inBits, int32_t count, uint8_t* out, int32_t outBits,
                   int32_t& outCount, const uint8_t* inMap, const uint8_t* outMap);

class metaObjBinDataC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  metaObjBinDataC() = default;

  // Replaces the children by CODE = code, SIZE = n and, for n above 0, DATA with the n bytes as
  // text. Every caller passes code 0.
  void setData(const void* bytes, int32_t n, int32_t code) const;
  // The bytes decoded into buffer; answers their number (at most SIZE, fewer when DATA is short).
  // -1, with the buffer untouched, when SIZE is 0 or negative or length is below SIZE. Malformed
  // DATA reports nothing: characters outside the code's 64 count as 0.
  int32_t getData(void* buffer, int32_t length) const;

  // The children, created when missing.
  int32_t getSize(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getDataText(attrStateE& state = ATTRVALUEREF) const;
  void setCode(int32_t code) const;
  void setSize(int32_t size) const;
  void setDataText(const mzComStringC& text) const;
};

// REFTRGPTR: binary data holding one little-endian value, a node handle (handle width) or a
// 32-bit integer.
class mRefTargetPtrC : public metaObjBinDataC {
 public:
  using metaObjBinDataC::metaObjBinDataC;
  mRefTargetPtrC() = default;

  static mzComStringC getClassKey() { return mzComStringC("REFTRGPTR"); }
};
