// The Solid Edge documents collection: its open documents by index, opening a file and the
// template folder. Each class's members with the dispatch ids
// Solid Edge gives them, as one table beside them. A failing call raises _com_error, a null
// object _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/seLateBound.h"

namespace secomtools {

namespace documents {
inline constexpr struct {
  DISPID open = 6;
  DISPID templateFolder = 8;
} ids{};
int32_t count(IDispatch* docs);
dispPtrT item(IDispatch* docs, int32_t index);        // index from 1
dispPtrT open(IDispatch* docs, const _bstr_t& path);  // five optionals left out
_bstr_t templateFolder(IDispatch* docs);
}  // namespace documents

}  // namespace secomtools
