// The checksum of the neutral model's CRC elements.
#pragma once

#include <cstdint>

// CRC-32 of IEEE 802.3 over count bytes (reflected polynomial 0xEDB88320, register preset to all
// ones, result inverted); 0 for no bytes.
uint32_t metaCrc32(const void* bytes, uint32_t count);
