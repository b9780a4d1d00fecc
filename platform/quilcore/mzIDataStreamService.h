// The core library's data stream service, reached through the export getDataStreamService
// (client: mzComDataStreamC): typed values written to and read from a byte buffer in the
// machine's byte order, one read position per stream. Every operation answers an unsigned status,
// 0 for success; a released, never issued or foreign handle is refused with 1. A read past the
// end reads nothing, leaves the target unchanged, answers 1 and marks the stream failed.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"
#include "quilcore/mzIBinaryService.h"

class mzComBinaryC;

// A data stream handle: owned by exactly one client object, released through the service.
using mzDataStreamH = struct mzDataStreamS*;

class mzIDataStreamService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIDataStreamService"};
    return id;
  }

  // A stream over a copy of the block's bytes, read from the start and written at the end; a null
  // block gives an empty stream.
  [[nodiscard]] virtual unsigned create(mzBinaryH source, mzDataStreamH* out) = 0;
  [[nodiscard]] virtual unsigned copy(mzDataStreamH source, mzDataStreamH* out) = 0;
  // Frees the stream and sets *h to null.
  [[nodiscard]] virtual unsigned releaseStream(mzDataStreamH* h) = 0;
  // Replaces the bytes held by the client block (its handle stays) with the stream's bytes.
  [[nodiscard]] virtual unsigned toBinary(mzDataStreamH h, mzComBinaryC* out) = 0;
  // Writes of values passed as 32 bits, each stored in its own width.
  [[nodiscard]] virtual unsigned writeInt8(mzDataStreamH h, int32_t value) = 0;
  [[nodiscard]] virtual unsigned writeUInt8(mzDataStreamH h, uint32_t value) = 0;
  [[nodiscard]] virtual unsigned writeInt16(mzDataStreamH h, int32_t value) = 0;
  [[nodiscard]] virtual unsigned writeUInt16(mzDataStreamH h, uint32_t value) = 0;
  [[nodiscard]] virtual unsigned writeInt32(mzDataStreamH h, int32_t value) = 0;
  [[nodiscard]] virtual unsigned writeUInt32(mzDataStreamH h, uint32_t value) = 0;
  // Reads into the given address, and the 64-bit integer forms.
  [[nodiscard]] virtual unsigned readInt8(mzDataStreamH h, int8_t* out) = 0;
  [[nodiscard]] virtual unsigned readUInt8(mzDataStreamH h, uint8_t* out) = 0;
  [[nodiscard]] virtual unsigned readInt16(mzDataStreamH h, int16_t* out) = 0;
  [[nodiscard]] virtual unsigned readUInt16(mzDataStreamH h, uint16_t* out) = 0;
  [[nodiscard]] virtual unsigned readInt32(mzDataStreamH h, int32_t* out) = 0;
  [[nodiscard]] virtual unsigned readUInt32(mzDataStreamH h, uint32_t* out) = 0;
  [[nodiscard]] virtual unsigned writeInt64(mzDataStreamH h, const int64_t* value) = 0;
  [[nodiscard]] virtual unsigned readInt64(mzDataStreamH h, int64_t* out) = 0;
  [[nodiscard]] virtual unsigned readDouble(mzDataStreamH h, double* out) = 0;
  [[nodiscard]] virtual unsigned writeDouble(mzDataStreamH h, const double* value) = 0;
  // 1 once a read has run past the end.
  [[nodiscard]] virtual unsigned hasFailed(mzDataStreamH h, uint8_t* out) = 0;
  // 1 when every byte has been read.
  [[nodiscard]] virtual unsigned atEnd(mzDataStreamH h, uint8_t* out) = 0;
  // 1 when the stream holds no bytes.
  [[nodiscard]] virtual unsigned isEmpty(mzDataStreamH h, uint8_t* out) = 0;
};

// The export getDataStreamService: fills *service (not counted; lives as long as the core library).
using mzGetDataStreamServiceF = unsigned (*)(mzIDataStreamService** service);
