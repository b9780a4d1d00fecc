// Windows automation objects made callable by the host's scripts: the host's engine object
// "comadapter.dspwrapper" wraps the object and passes calls by name on to it.
#pragma once

#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "win32/oleauto.h"

namespace QuilCadWin {

// A new wrapper holding the object (a null object included); empty when the wrapper cannot be
// created, does not offer mzIComDispatchWrapper or refuses the object.
mzIDispatchC createScriptingProxy(IDispatch* object);

}  // namespace QuilCadWin
