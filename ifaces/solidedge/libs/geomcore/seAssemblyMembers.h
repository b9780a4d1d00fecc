// Typed members that build an assembly document, with the ids Solid Edge gives them: its
// occurrences (added at a placement, counted in the bill of materials), its reference planes, its
// finishing operations and its close through the interface of its kind. A failing call raises
// _com_error, a null object _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/matrixC4x4.h"
#include "solidedge/secomtools.h"

namespace secomtools {

namespace assemblyDocument {
dispPtrT occurrences(IDispatch* doc);  // 16390
dispPtrT refPlanes(IDispatch* doc);    // 24578
void operation24613(IDispatch* doc);   // 24613
void operation24614(IDispatch* doc);   // 24614
// Close (6, three optionals left out) through the interface the document's "Type" selects: 3 the
// document itself, 6 {98CCDF9C-213B-11D4-B64C-00C04F79B2BF}, any other
// {213A04B0-815B-4ADE-97D6-859BDA683413}.
void closeOfKind(IDispatch* doc);
}  // namespace assemblyDocument
namespace occurrences {
// An occurrence of the saved file at the placement (16 doubles by reference, row after row).
dispPtrT addWithMatrix(IDispatch* occurrences, const _bstr_t& file,
                       const matrixC4x4<double>& placement);  // 6
}  // namespace occurrences
namespace occurrence {
void putIncludeInBom(IDispatch* occurrence, bool included);  // 29
void putSetting54(IDispatch* occurrence, bool value);        // 54
}  // namespace occurrence
// The assembly's reference planes: Count 2 and Item 0 (index from 1).
namespace assemblyPlanes {
int32_t count(IDispatch* planes);
dispPtrT item(IDispatch* planes, int32_t index);
}  // namespace assemblyPlanes
namespace assemblyPlane {
void putVisible(IDispatch* plane, bool visible);  // 8
}  // namespace assemblyPlane

}  // namespace secomtools
