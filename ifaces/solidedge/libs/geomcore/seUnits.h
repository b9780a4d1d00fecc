// The Solid Edge units of a document ("UnitsOfMeasure"): one unit type by index, and its value.
// The class's members with the dispatch ids Solid Edge gives them, as one table beside them. A
// failing call raises _com_error, a null object _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/seLateBound.h"

namespace secomtools {

namespace units {
inline constexpr struct {
  DISPID value = 2;
  DISPID item = 7;
} ids{};
// The unit type of the index (from 1).
inline dispPtrT item(IDispatch* units, int32_t index) {
  return dispatchOf(callById(units, ids.item, DISPATCH_METHOD, {_variant_t(static_cast<long>(index))}));
}
inline int32_t value(IDispatch* unit) { return getLong(unit, ids.value); }
inline void putValue(IDispatch* unit, int32_t value) {
  (void)callById(unit, ids.value, DISPATCH_PROPERTYPUT, {_variant_t(static_cast<long>(value))});
}
}  // namespace units

}  // namespace secomtools
