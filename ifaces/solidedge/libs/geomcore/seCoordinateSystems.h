// The Solid Edge coordinate systems of a document and one coordinate system. Each class's members with the
// dispatch ids Solid Edge gives them, as one table beside them. A failing call raises _com_error, a null
// object _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/matrixC4x4.h"
#include "solidedge/seLateBound.h"

namespace secomtools {

namespace coordinateSystems {
inline constexpr struct { DISPID addByMatrixReference = 16; } ids{};
// The placement as 16 doubles by reference, row after row.
dispPtrT addByMatrixReference(IDispatch* systems, const matrixC4x4<double>& placement);
}  // namespace coordinateSystems

namespace coordinateSystem {
inline constexpr struct {
  DISPID axis = 6;
  DISPID visible = 10;
} ids{};
dispPtrT axis(IDispatch* system, int32_t index);
void putVisible(IDispatch* system, bool visible);
}  // namespace coordinateSystem

}  // namespace secomtools
