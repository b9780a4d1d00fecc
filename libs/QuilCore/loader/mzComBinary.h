// Blocks of bytes of the core's binary data service: mzComBinaryC holds one handle of the service
// and forwards each operation. Without the service ("Error Load Service:getBinaryService") a block
// holds no handle, queries answer 0 and changes do nothing. A block is used by one thread at a
// time.
#pragma once

#include <cstdint>

#include "quilcore/mzIBinaryService.h"

class mzComBinaryC {
 public:
  // An empty block.
  mzComBinaryC();
  // A copy of size bytes at data.
  mzComBinaryC(const void* data, uint32_t size);
  mzComBinaryC(const mzComBinaryC& other);
  mzComBinaryC(mzComBinaryC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  ~mzComBinaryC();

  mzComBinaryC& operator=(const mzComBinaryC& other);

  uint32_t size() const;
  // Copies at most size bytes into buffer; answers how many were copied.
  uint32_t read(void* buffer, uint32_t size) const;
  // The CRC-32 of the bytes (0 without the service).
  uint32_t crc32() const;

  // The handle (null for none); borrowed.
  mzBinaryH handle() const noexcept { return handle_; }

 private:
  mzBinaryH handle_ = nullptr;
};

static_assert(sizeof(mzComBinaryC) == sizeof(void*), "one field, the handle");
