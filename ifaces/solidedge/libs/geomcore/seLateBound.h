// The late-bound call helpers every CAD link shares (QuilCadWin/lateBoundCalls.h), as the Solid
// Edge link's automation helpers and class facades name them.
#pragma once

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

}  // namespace secomtools
