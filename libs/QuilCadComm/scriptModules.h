// Script modules and expressions of the host: loading a module into the host's script manager,
// fetching a loaded module and evaluating an expression through the host's communication service.
// The caller's thread; nothing here throws.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"

namespace QuilCadComm {

// A new script manager of the host ("zkttools.scriptmanager"); empty when it cannot be created.
mzIDispatchC getScriptManager();
// Loads the module into the script manager (first is handed over as it is: the module's source or
// its file) inside the local context; the loaded module, empty when loading failed.
mzIDispatchC loadVBSModule(const mzComStringC& first, const mzComStringC& name);
// The module as the script manager's collection answers it; empty without a script manager.
mzIDispatchC getVBSModule(const mzComStringC& name);
// value gets the expression's value from the host's communication service: 1. 0 with value
// unchanged when the service is missing or the evaluation fails (the failure is shown).
int32_t evalVBSExpression(const mzComStringC& expression, mzComVariantC& value);

}  // namespace QuilCadComm
