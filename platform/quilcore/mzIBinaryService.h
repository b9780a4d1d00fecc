// The core library's binary data service, reached through the export getBinaryService (client:
// mzComBinaryC): blocks of bytes behind handles. Every operation answers an unsigned status, 0
// for success; out values are untouched on failure; a released, never issued or foreign handle
// is refused with 1. Operations named reserved... are not used by the system and answer 1.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

// A binary handle: owned by exactly one client object, released through the service.
using mzBinaryH = struct mzBinaryS*;

class mzIBinaryService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIBinaryService"};
    return id;
  }

  [[nodiscard]] virtual unsigned createEmpty(mzBinaryH* out) = 0;
  [[nodiscard]] virtual unsigned copy(mzBinaryH source, mzBinaryH* out) = 0;
  // A block holding a copy of size bytes at data (null data: size zero bytes).
  [[nodiscard]] virtual unsigned createFromData(const void* data, uint32_t size, mzBinaryH* out) = 0;
  // Frees the block and sets *h to null.
  [[nodiscard]] virtual unsigned releaseBinary(mzBinaryH* h) = 0;
  [[nodiscard]] virtual unsigned size(mzBinaryH h, uint32_t* out) = 0;
  // Copies min(size, block size) bytes into buffer and writes that count to *copied.
  [[nodiscard]] virtual unsigned read(mzBinaryH h, void* buffer, uint32_t size, uint32_t* copied) = 0;
  // The CRC-32 (as zip files use it) of the bytes.
  [[nodiscard]] virtual unsigned crc32(mzBinaryH h, uint32_t* out) = 0;
  [[nodiscard]] virtual unsigned reserved08(mzBinaryH h) = 0;
  [[nodiscard]] virtual unsigned reserved09(mzBinaryH h) = 0;
  // The target holds a copy of the source's bytes.
  [[nodiscard]] virtual unsigned assign(mzBinaryH target, mzBinaryH source) = 0;
};

// The export getBinaryService: fills *service (not counted; lives as long as the core library).
using mzGetBinaryServiceF = unsigned (*)(mzIBinaryService** service);
