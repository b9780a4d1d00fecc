// Geometry values of the SDK's calls: a 4 x 4 matrix, vectors of three and four floats, a
// rectangle and the corners of a mesh face.
#pragma once

#include "IFXDataTypes.h"

// Sixteen floats column by column: elements 12, 13 and 14 are the translation, 15 is 1.
struct IFXMatrix4x4 {
  F32 m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  void MakeIdentity() { *this = IFXMatrix4x4{}; }
  F32* Raw() { return m; }
  const F32* Raw() const { return m; }
};

struct IFXVector3 {
  F32 x = 0, y = 0, z = 0;
};

struct IFXVector4 {
  F32 r = 0, g = 0, b = 0, a = 0;
};

// A viewport: position and size.
struct IFXF32Rect {
  F32 m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0;
};

// The three corners of a mesh face: indices into one of the mesh's arrays (positions, normals or
// texture coordinates).
struct IFXAuthorFace {
  U32 a = 0, b = 0, c = 0;
};
