// The stand-in's binary data and data stream services and their exports getBinaryService and
// getDataStreamService.

#include <cstring>
#include <memory>
#include <type_traits>

#include "quilcore/quilcoreExport.h"
#include "staticService.h"
#include "valueHandles.h"

namespace quilcore {

// Built on first use and shared by both services: streams are filled from its blocks and written
// back into them.
handleTableT<mzBinaryS>& binaryTable() {
  static handleTableT<mzBinaryS> table(4);
  return table;
}

handleTableT<mzDataStreamS>& dataStreamTable() {
  static handleTableT<mzDataStreamS> table(5);
  return table;
}

}  // namespace quilcore

namespace {

using quilcore::binaryTable;
using quilcore::dataStreamTable;

// Works bit by bit on the reflected CRC-32 polynomial. 0u - (crc & 1u) is all ones when the low
// bit is set and zero otherwise, so the polynomial is mixed in only in the first case. No bytes
// give 0; the text "123456789" gives CBF43926 in hexadecimal.
uint32_t crc32Of(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Each call looks its handle up in the table and returns 0 for success and 1 for failure. Handles
// that the table does not know and null out pointers are failures, and the out value is then left
// alone.
class binaryServiceC final : public quilcore::staticServiceT<mzIBinaryService> {
 public:
  unsigned createEmpty(mzBinaryH* out) override { return create({}, out); }
  unsigned copy(mzBinaryH source, mzBinaryH* out) override {
    const mzBinaryS* block = binaryTable().findAs(source);
    return block ? create(block->bytes, out) : 1;
  }
  // A null data pointer with a size is accepted and gives a block of that many zero bytes, since
  // the vector starts out zeroed.
  unsigned createFromData(const void* data, uint32_t size, mzBinaryH* out) override {
    std::vector<uint8_t> bytes(size);
    if (data && size) std::memcpy(bytes.data(), data, size);
    return create(std::move(bytes), out);
  }
  // The caller's handle is set to null only after the table has given the block up; on failure it
  // keeps its value.
  unsigned releaseBinary(mzBinaryH* h) override {
    if (!h || !binaryTable().takeAs(*h)) return 1;
    *h = nullptr;
    return 0;
  }
  unsigned size(mzBinaryH h, uint32_t* out) override {
    const mzBinaryS* block = binaryTable().findAs(h);
    if (!block || !out) return 1;
    *out = static_cast<uint32_t>(block->bytes.size());
    return 0;
  }
  // Copies from the start of the block and no more than it holds: asking 10 bytes of a block of 4
  // copies 4, sets copied to 4 and still returns 0. A null buffer is accepted only with size 0.
  unsigned read(mzBinaryH h, void* buffer, uint32_t size, uint32_t* copied) override {
    const mzBinaryS* block = binaryTable().findAs(h);
    if (!block || (!buffer && size) || !copied) return 1;
    const size_t n = std::min<size_t>(size, block->bytes.size());
    if (n) std::memcpy(buffer, block->bytes.data(), n);
    *copied = static_cast<uint32_t>(n);
    return 0;
  }
  unsigned crc32(mzBinaryH h, uint32_t* out) override {
    const mzBinaryS* block = binaryTable().findAs(h);
    if (!block || !out) return 1;
    *out = crc32Of(block->bytes);
    return 0;
  }
  unsigned reserved08(mzBinaryH) override { return 1; }
  unsigned reserved09(mzBinaryH) override { return 1; }
  // Replaces the target's bytes while its handle stays valid. Assigning a block to itself succeeds
  // and changes nothing.
  unsigned assign(mzBinaryH target, mzBinaryH source) override {
    mzBinaryS* to = binaryTable().findAs(target);
    const mzBinaryS* from = binaryTable().findAs(source);
    if (!to || !from) return 1;
    if (to != from) to->bytes = from->bytes;
    return 0;
  }

 private:
  // Takes the bytes by value, so the new block shares nothing with its source, while callers with
  // a temporary can move it in.
  static unsigned create(std::vector<uint8_t> bytes, mzBinaryH* out) {
    if (!out) return 1;
    *out = binaryTable().issueAs<mzBinaryH>(std::make_unique<mzBinaryS>(mzBinaryS{std::move(bytes)}));
    return 0;
  }
};

// A stream is a growing byte list with a read position and a failed flag. Writes go to the end
// wherever the reader stands, and reads move forward only. Values carry no type mark, so they must
// be read back in the order and with the widths used to write them.
class dataStreamServiceC final : public quilcore::staticServiceT<mzIDataStreamService> {
 public:
  // A null source makes an empty stream. A source that is given but not in the table is an error
  // and issues no handle.
  unsigned create(mzBinaryH source, mzDataStreamH* out) override {
    if (!out) return 1;
    auto stream = std::make_unique<mzDataStreamS>();
    if (source) {
      const mzBinaryS* block = binaryTable().findAs(source);
      if (!block) return 1;
      stream->bytes = block->bytes;
    }
    *out = dataStreamTable().issueAs<mzDataStreamH>(std::move(stream));
    return 0;
  }
  // Copy-constructs the whole stream struct, unlike create, which takes over only the bytes of a
  // block.
  unsigned copy(mzDataStreamH source, mzDataStreamH* out) override {
    const mzDataStreamS* stream = dataStreamTable().findAs(source);
    if (!stream || !out) return 1;
    *out = dataStreamTable().issueAs<mzDataStreamH>(std::make_unique<mzDataStreamS>(*stream));
    return 0;
  }
  unsigned releaseStream(mzDataStreamH* h) override {
    if (!h || !dataStreamTable().takeAs(*h)) return 1;
    *h = nullptr;
    return 0;
  }
  // Replaces the content of a block the client already holds. All the stream's bytes are copied,
  // those already read included, and the read position does not move.
  unsigned toBinary(mzDataStreamH h, mzComBinaryC* out) override {
    const mzDataStreamS* stream = dataStreamTable().findAs(h);
    mzBinaryS* block = binaryTable().findAs(quilcore::clientHandle<mzBinaryH>(out));
    if (!stream || !block) return 1;
    block->bytes = stream->bytes;
    return 0;
  }
  // The cast picks how many bytes put stores, and values too large keep only their low bits: 300
  // written as an unsigned 8-bit value is stored as 44.
  unsigned writeInt8(mzDataStreamH h, int32_t v) override { return put(h, static_cast<int8_t>(v)); }
  unsigned writeUInt8(mzDataStreamH h, uint32_t v) override { return put(h, static_cast<uint8_t>(v)); }
  unsigned writeInt16(mzDataStreamH h, int32_t v) override { return put(h, static_cast<int16_t>(v)); }
  unsigned writeUInt16(mzDataStreamH h, uint32_t v) override { return put(h, static_cast<uint16_t>(v)); }
  unsigned writeInt32(mzDataStreamH h, int32_t v) override { return put(h, v); }
  unsigned writeUInt32(mzDataStreamH h, uint32_t v) override { return put(h, v); }
  unsigned readInt8(mzDataStreamH h, int8_t* out) override { return get(h, out); }
  unsigned readUInt8(mzDataStreamH h, uint8_t* out) override { return get(h, out); }
  unsigned readInt16(mzDataStreamH h, int16_t* out) override { return get(h, out); }
  unsigned readUInt16(mzDataStreamH h, uint16_t* out) override { return get(h, out); }
  unsigned readInt32(mzDataStreamH h, int32_t* out) override { return get(h, out); }
  unsigned readUInt32(mzDataStreamH h, uint32_t* out) override { return get(h, out); }
  // The 64-bit and double values come in by pointer, so null has to be refused before put can read
  // them.
  unsigned writeInt64(mzDataStreamH h, const int64_t* v) override { return v ? put(h, *v) : 1; }
  unsigned readInt64(mzDataStreamH h, int64_t* out) override { return get(h, out); }
  unsigned readDouble(mzDataStreamH h, double* out) override { return get(h, out); }
  unsigned writeDouble(mzDataStreamH h, const double* v) override { return v ? put(h, *v) : 1; }
  // The flag is set by a read that found too few bytes, and a later successful read does not clear
  // it.
  unsigned hasFailed(mzDataStreamH h, uint8_t* out) override {
    return state(h, out, [](const mzDataStreamS& s) { return s.failed; });
  }
  // True as well for a stream nothing was written to.
  unsigned atEnd(mzDataStreamH h, uint8_t* out) override {
    return state(h, out, [](const mzDataStreamS& s) { return s.readPosition >= s.bytes.size(); });
  }
  // Looks at all the bytes, not the unread ones, so a stream read to its end is at its end but not
  // empty.
  unsigned isEmpty(mzDataStreamH h, uint8_t* out) override {
    return state(h, out, [](const mzDataStreamS& s) { return s.bytes.empty(); });
  }

 private:
  template <class T>
  static unsigned put(mzDataStreamH h, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    mzDataStreamS* stream = dataStreamTable().findAs(h);
    if (!stream) return 1;
    const size_t at = stream->bytes.size();
    stream->bytes.resize(at + sizeof(T));
    // Copies the value as it lies in memory, so the bytes are in the machine's own order; get
    // reads them back the same way.
    std::memcpy(stream->bytes.data() + at, &value, sizeof(T));
    return 0;
  }
  template <class T>
  static unsigned get(mzDataStreamH h, T* out) {
    mzDataStreamS* stream = dataStreamTable().findAs(h);
    if (!stream || !out) return 1;
    // readPosition cannot pass the size, as bytes only grow and it moves only after this test, so
    // the subtraction does not wrap. With 6 bytes, a 32-bit read leaves 2; a second one fails and
    // leaves position and out alone, and a 16-bit read then still succeeds.
    if (stream->bytes.size() - stream->readPosition < sizeof(T)) {
      stream->failed = true;
      return 1;
    }
    std::memcpy(out, stream->bytes.data() + stream->readPosition, sizeof(T));
    stream->readPosition += sizeof(T);
    return 0;
  }
  template <class F>
  static unsigned state(mzDataStreamH h, uint8_t* out, F&& test) {
    const mzDataStreamS* stream = dataStreamTable().findAs(h);
    if (!stream || !out) return 1;
    *out = test(*stream) ? 1 : 0;
    return 0;
  }
};

// One instance of each service lives as long as the library; the exports below hand out its
// address, which callers must not delete.
binaryServiceC theBinaryService;
dataStreamServiceC theDataStreamService;

}  // namespace

QUILCORE_EXPORT unsigned getBinaryService(mzIBinaryService** service) {
  if (!service) return 1;
  *service = &theBinaryService;
  return 0;
}

QUILCORE_EXPORT unsigned getDataStreamService(mzIDataStreamService** service) {
  if (!service) return 1;
  *service = &theDataStreamService;
  return 0;
}
