// Class and interface identifiers of the U3D SDK: 128-bit GUIDs.
#pragma once

#include <cstring>

#include "IFXDataTypes.h"

struct IFXGUID {
  U32 A;
  U16 B;
  U16 C;
  U8 D[8];

  friend bool operator==(const IFXGUID& a, const IFXGUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};
static_assert(sizeof(IFXGUID) == 16);

using IFXCID = IFXGUID;
using IFXIID = IFXGUID;
using IFXREFCID = const IFXCID&;
using IFXREFIID = const IFXIID&;
