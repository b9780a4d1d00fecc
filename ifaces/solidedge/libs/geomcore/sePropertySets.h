// The Solid Edge property sets of a document, one set of them and one property. Each class's members with the
// dispatch ids Solid Edge gives them, as one table beside them. A failing call raises _com_error, a null
// object _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/seLateBound.h"

namespace secomtools {

namespace propertySets {
inline constexpr struct {
  DISPID item = 0;
  DISPID propertyName = 1;
  DISPID count = 1;
  DISPID value = 2;
  DISPID save = 5;
  DISPID setName = 6;
  DISPID add = 8;
} ids{};
// Property sets (and one set of them): Count 1, Item 0 by index from 1 or by name.
int32_t count(IDispatch* sets);
dispPtrT item(IDispatch* sets, int32_t index);
dispPtrT item(IDispatch* sets, const _bstr_t& name);
_bstr_t setName(IDispatch* set);
void add(IDispatch* set, const _variant_t& name, const _variant_t& value);
_bstr_t propertyName(IDispatch* property);
_variant_t value(IDispatch* property);
// Passes the value by reference.
void putValue(IDispatch* property, _variant_t& value);
void save(IDispatch* sets);
}  // namespace propertySets

}  // namespace secomtools
