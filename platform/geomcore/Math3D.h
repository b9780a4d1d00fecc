// The math library's 4 x 4 matrices: doubles row by row, for row vectors: a point p is placed as
// (p, 1) times the matrix, so the fourth row holds the translation.
#pragma once

#include "geomcore/geomcoreExport.h"

using Math3DMatrix = double[4][4];

// Copies source into target (all 16 elements); the two may be the same matrix.
QUILGEOMCORE_API void Math3DCopyMatrix(Math3DMatrix target, const Math3DMatrix source);
