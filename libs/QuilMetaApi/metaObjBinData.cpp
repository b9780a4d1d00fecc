#include "QuilMetaApi/metaObjBinData.h"

#include <array>
#include <string>
#include <string_view>

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

constexpr int32_t kCodeBits = 6;
constexpr int32_t kCodeChars = 1 << kCodeBits;

// Character -> 6-bit value. Only the characters the encoder writes have a value; every other
// character, those past the first 64 of the alphabet included, reads as 0, so no value wider
// than 6 bits can reach the bit stream.
constexpr std::array<uint8_t, 256> decodeTable() {
  std::array<uint8_t, 256> table{};
  for (int32_t k = 0; k < kCodeChars; ++k)
    table[static_cast<uint8_t>(kMetaBinAlphabet[k])] = static_cast<uint8_t>(k);
  return table;
}
constexpr std::array<uint8_t, 256> kDecode = decodeTable();

const uint8_t* encodeTable() { return reinterpret_cast<const uint8_t*>(kMetaBinAlphabet); }

const mzComStringC& codeKey() {
  static const mzComStringC key("CODE");
  return key;
}
const mzComStringC& sizeKey() {
  static const mzComStringC key("SIZE");
  return key;
}
const mzComStringC& dataKey() {
  static const mzComStringC key("DATA");
  return key;
}

}  // namespace

void metaBinToText(const uint8_t* data, int32_t inBits, int32_t count, uint8_t* out, int32_t outBits,
                   int32_t& outCount, const uint8_t* inMap, const uint8_t* outMap) {
  const int32_t wanted = outCount;
  outCount = 0;
  if (inBits < 1 || inBits > 8 || outBits < 1 || outBits > 8 || count < 0 || wanted <= 0) return;
  const int64_t available = (int64_t{count} * inBits + outBits - 1) / outBits;
  const int64_t total = wanted < available ? wanted : available;
  const uint32_t inMask = (1u << inBits) - 1;
  const uint32_t outMask = (1u << outBits) - 1;
  auto in = [&](int32_t at) -> uint32_t { return (inMap ? inMap[data[at]] : data[at]) & inMask; };
  auto put = [&](int64_t at, uint32_t value) {
    out[at] = outMap ? outMap[value & outMask] : static_cast<uint8_t>(value & outMask);
  };
  int64_t k = 0;
  int32_t next = 0;
  // The two widths of the text code meet every 24 bits: whole groups first.
  if (inBits == 8 && outBits == 6) {
    for (; k + 4 <= total && next + 3 <= count; k += 4, next += 3) {
      const uint32_t group = in(next) << 16 | in(next + 1) << 8 | in(next + 2);
      put(k, group >> 18);
      put(k + 1, group >> 12);
      put(k + 2, group >> 6);
      put(k + 3, group);
    }
  } else if (inBits == 6 && outBits == 8) {
    for (; k + 3 <= total && next + 4 <= count; k += 3, next += 4) {
      const uint32_t group = in(next) << 18 | in(next + 1) << 12 | in(next + 2) << 6 | in(next + 3);
      put(k, group >> 16);
      put(k + 1, group >> 8);
      put(k + 2, group);
    }
  }
  // Holds fewer than outBits + inBits <= 16 bits between steps.
  uint32_t acc = 0;
  int32_t accBits = 0;
  for (; k < total; ++k) {
    while (accBits < outBits) {
      if (next < count) {
        acc = (acc << inBits) | in(next++);
        accBits += inBits;
      } else {
        acc <<= outBits - accBits;  // zero bits after the last unit
        accBits = outBits;
      }
    }
    accBits -= outBits;
    put(k, acc >> accBits);
    acc &= (1u << accBits) - 1;
  }
  outCount = static_cast<int32_t>(total);
}

void metaObjBinDataC::setData(const void* bytes, int32_t n, int32_t code) const {
  if (!isValidObj()) return;
  clearAttrs();
  setCode(code);
  setSize(n);
  if (n <= 0 || !bytes) return;
  const int64_t chars = (int64_t{n} * 8 + kCodeBits - 1) / kCodeBits;
  std::string text(static_cast<size_t>(chars), '\0');
  int32_t written = static_cast<int32_t>(chars);
  metaBinToText(static_cast<const uint8_t*>(bytes), 8, n, reinterpret_cast<uint8_t*>(text.data()), kCodeBits,
                written, nullptr, encodeTable());
  // The text is ASCII, the store's form as it is: it goes in without a trip through the string
  // client. DATA is new here, so its value node is too.
  IMetaTreeApi* api = metaops::api();
  metaTreePtrT value = nullptr;
  if (!api || api->newStringNode(std::string_view(text.data(), static_cast<size_t>(written)), &value) != 0)
    return;
  if (!metaops::appendChild(value, getSafeAttr(dataKey()))) metaops::release(value);
}

int32_t metaObjBinDataC::getData(void* buffer, int32_t length) const {
  if (!isValidObj()) return -1;
  const int32_t size = getSize();
  // A negative SIZE comes only from a damaged file; it bounds nothing.
  if (size <= 0 || length < size || !buffer) return -1;
  const std::string text = getDataText().toStdString();
  const int64_t whole = int64_t{static_cast<int64_t>(text.size())} * kCodeBits / 8;
  const int32_t count = static_cast<int32_t>(whole < size ? whole : size);
  int32_t written = count;
  // Only whole bytes are asked for, so the trailing bits that fill none are dropped.
  metaBinToText(reinterpret_cast<const uint8_t*>(text.data()), kCodeBits, static_cast<int32_t>(text.size()),
                static_cast<uint8_t*>(buffer), 8, written, kDecode.data(), nullptr);
  return written;
}

int32_t metaObjBinDataC::getSize(attrStateE& state) const {
  return metaObjIntC(getSafeAttr(sizeKey()), false).get(state);
}

mzComStringC metaObjBinDataC::getDataText(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(dataKey()), false).get(state);
}

void metaObjBinDataC::setCode(int32_t code) const { metaObjIntC(getSafeAttr(codeKey()), false).set(code); }

void metaObjBinDataC::setSize(int32_t size) const { metaObjIntC(getSafeAttr(sizeKey()), false).set(size); }

void metaObjBinDataC::setDataText(const mzComStringC& text) const {
  metaObjStrC(getSafeAttr(dataKey()), false).set(text);
}
