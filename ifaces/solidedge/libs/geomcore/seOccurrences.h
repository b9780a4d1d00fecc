// The Solid Edge occurrences of an assembly, one occurrence, and the assembly's reference planes. Each
// class's members with the dispatch ids Solid Edge gives them, as one table beside them. A failing call
// raises _com_error, a null object _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/matrixC4x4.h"
#include "solidedge/seLateBound.h"

namespace secomtools {

namespace occurrence {
inline constexpr struct {
  DISPID parent = 2;
  DISPID subassembly = 10;
  DISPID includeInBom = 29;
  DISPID setting54 = 54;
} ids{};
bool subassembly(IDispatch* occurrence);
dispPtrT parent(IDispatch* occurrence);
void putIncludeInBom(IDispatch* occurrence, bool included);
void putSetting54(IDispatch* occurrence, bool value);
}  // namespace occurrence

namespace occurrences {
inline constexpr struct { DISPID addWithMatrix = 6; } ids{};
// An occurrence of the saved file at the placement (16 doubles by reference, row after row).
dispPtrT addWithMatrix(IDispatch* occurrences, const _bstr_t& file, const matrixC4x4<double>& placement);
}  // namespace occurrences

namespace assemblyPlanes {
inline constexpr struct {
  DISPID item = 0;
  DISPID count = 2;
} ids{};
// The assembly's reference planes: Count 2 and Item 0 (index from 1).
int32_t count(IDispatch* planes);
dispPtrT item(IDispatch* planes, int32_t index);
}  // namespace assemblyPlanes

namespace assemblyPlane {
inline constexpr struct { DISPID visible = 8; } ids{};
void putVisible(IDispatch* plane, bool visible);
}  // namespace assemblyPlane

}  // namespace secomtools
