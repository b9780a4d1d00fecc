// Geometry values of the SDK's calls: a 4 x 4 matrix, a vector of four floats and a rectangle.
#pragma once

#include "IFXDataTypes.h"

// Sixteen floats column by column: elements 12, 13 and 14 are the translation, 15 is 1.
struct IFXMatrix4x4 {
  F32 m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  void MakeIdentity() { *this = IFXMatrix4x4{}; }
  F32* Raw() { return m; }
  const F32* Raw() const { return m; }
};

struct IFXVector4 {
  F32 r = 0, g = 0, b = 0, a = 0;
};

// A viewport: position and size.
struct IFXF32Rect {
  F32 m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0;
};
