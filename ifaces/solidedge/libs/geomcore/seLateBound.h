// The late-bound call helpers every CAD link shares (QuilCadWin/lateBoundCalls.h), as the Solid
// Edge link's automation helpers and class facades name them.
#pragma once

#include <cstdint>

#include "QuilCadWin/lateBoundCalls.h"

namespace secomtools {

using QuilCadWin::asInterface;
using QuilCadWin::callById;
using QuilCadWin::callByIdStatus;
using QuilCadWin::comPtrC;
using QuilCadWin::dispatchOf;
using QuilCadWin::dispPtrT;
using QuilCadWin::getDouble;
using QuilCadWin::getLong;
using QuilCadWin::getObject;
using QuilCadWin::getObjectAt;
using QuilCadWin::getProperty;
using QuilCadWin::getPropertyAt;
using QuilCadWin::getText;
using QuilCadWin::integer;
using QuilCadWin::itemAt;
using QuilCadWin::missing;
using QuilCadWin::noObject;
using QuilCadWin::putProperty;
using QuilCadWin::referenceTo;
using QuilCadWin::vbool;
using QuilCadWin::vsingle;

// A counted collection of Solid Edge objects: Count and Item (index from 1).
namespace collection {
inline constexpr struct {
  DISPID item = 0;
  DISPID count = 3;
} ids{};
inline int32_t count(IDispatch* items) { return getLong(items, ids.count); }
inline dispPtrT item(IDispatch* items, int32_t index) { return itemAt(items, ids.item, index); }
}  // namespace collection

}  // namespace secomtools
