/*
 * Computes the checksum with zlib's crc32, answering 0 for null or empty input.
 */
#include "QuilMetaApi/metaCrc.h"

#include <zlib.h>

uint32_t metaCrc32(const void* bytes, uint32_t count) {
  if (!bytes || count == 0) return 0;
  return static_cast<uint32_t>(crc32(0L, static_cast<const Bytef*>(bytes), count));
}
