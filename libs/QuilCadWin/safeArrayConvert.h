// Conversions between the vector types of the neutral model and the one-dimensional arrays of
// doubles that the CAD automation interfaces take and answer.
//
// Reads take consecutive elements from the array's lower bound. Writes first destroy what the
// array held, then append the values one by one: the result has lower bound 0 and exactly as
// many elements as values. Every failure raises CAtlException: an element outside the array's
// bounds (also when it holds no array) with E_INVALIDARG, nothing being read past the end, and
// the vector or matrix left as it was; a failing destruction, creation or resize with its code.
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC2d.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "win32/atlsafe.h"

namespace QuilCadWin {

// count doubles into values (nothing for a count of 0 or below).
void safeArrayToDoubles(const CComSafeArray<double>& array, int32_t count, double* values);
void safeArrayToVector2d(const CComSafeArray<double>& array, vectorC2d<double>& vector);
void safeArrayToVector3d(const CComSafeArray<double>& array, vectorC3d<double>& vector);
// Array element i to matrix double i (row by row).
void safeArrayToMatrix4x4(const CComSafeArray<double>& array, matrixC4x4<double>& matrix);

void doublesToSafeArray(const double* values, int32_t count, CComSafeArray<double>& array);
void vector2dToSafeArray(const vectorC2d<double>& vector, CComSafeArray<double>& array);
void vector3dToSafeArray(const vectorC3d<double>& vector, CComSafeArray<double>& array);
// Matrix double i to array element i.
void matrix4x4ToSafeArray(const matrixC4x4<double>& matrix, CComSafeArray<double>& array);

}  // namespace QuilCadWin
