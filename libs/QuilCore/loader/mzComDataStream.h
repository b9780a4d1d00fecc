// Data streams of the core's data stream service: mzComDataStreamC holds one handle of the service
// and forwards each operation. The neutral model writes and reads its binary values (points,
// matrices) as 64-bit floats through it. Without the service ("Error Load Service:
// getDataStreamService") a stream holds no handle and every operation answers 1 (queries: false).
// A stream is used by one thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComBinary.h"
#include "quilcore/mzIDataStreamService.h"

class mzComDataStreamC {
 public:
  // An empty stream.
  mzComDataStreamC();
  // A stream that reads a copy of the block's bytes.
  explicit mzComDataStreamC(const mzComBinaryC& source);
  // Takes over a handle of the service.
  explicit mzComDataStreamC(mzDataStreamH handle) noexcept : handle_(handle) {}
  mzComDataStreamC(const mzComDataStreamC& other);
  mzComDataStreamC(mzComDataStreamC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  ~mzComDataStreamC();
  mzComDataStreamC& operator=(const mzComDataStreamC&) = delete;

  // The bytes written so far as a new block.
  mzComBinaryC toBinary() const;

  // Typed values; each answers the service's status (reads: 0 and the value, else the target is
  // unchanged).
  unsigned writeInt8(int32_t value);
  unsigned writeUInt8(uint32_t value);
  unsigned writeInt16(int32_t value);
  unsigned writeUInt16(uint32_t value);
  unsigned writeInt32(int32_t value);
  unsigned writeUInt32(uint32_t value);
  unsigned readInt8(int8_t* value);
  unsigned readUInt8(uint8_t* value);
  unsigned readInt16(int16_t* value);
  unsigned readUInt16(uint16_t* value);
  unsigned readInt32(int32_t* value);
  unsigned readUInt32(uint32_t* value);
  unsigned writeInt64(const int64_t* value);
  unsigned readInt64(int64_t* value);
  [[nodiscard]] unsigned readDouble(double* value);
  unsigned writeDouble(const double* value);

  // State: a read ran past the end (the byte the matrix reader answers); every byte read; no bytes.
  uint8_t hasFailed() const;
  bool atEnd() const;
  bool isEmpty() const;

  // The handle (null for none); borrowed.
  mzDataStreamH handle() const noexcept { return handle_; }

 private:
  mzDataStreamH handle_ = nullptr;
};

static_assert(sizeof(mzComDataStreamC) == sizeof(void*), "one field, the handle");
