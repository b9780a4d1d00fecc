/*
 * Reaches the host's scripting by two routes. Modules go through a script manager that each call
 * creates for itself and whose "Modules" collection loads and finds them; expressions go to the
 * running communication service and need no manager. No manager or module is kept here between
 * calls.
 */
#include "QuilCadComm/scriptModules.h"

#include "QuilCadComm/environment.h"
#include "QuilCadComm/userMessages.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComVariantArray.h"

namespace QuilCadComm {

namespace {

// "Modules" of the manager, then "Item"(name) on it.
mzIDispatchC moduleItem(mzIDispatchC& manager, const mzComStringC& name) {
  mzIDispatchC modules = manager.getProperty(mzComStringC("Modules")).toDispatch();
  return modules.invoke(mzComStringC("Item"), mzComArguments(name)).toDispatch();
}

}  // namespace

mzIDispatchC getScriptManager() { return mzIDispatchC::createObject("zkttools.scriptmanager"); }

mzIDispatchC loadVBSModule(const mzComStringC& first, const mzComStringC& name) {
  mzComTraceScopeC trace("loadVBSModule:" + first + "," + name);
  const localContextScopeC scope;
  mzIDispatchC manager = getScriptManager();
  if (!manager.isValid()) return mzIDispatchC();
  mzLogMessage(mzComStringC());
  mzIDispatchC modules = manager.getProperty(mzComStringC("Modules")).toDispatch();
  // Only an answer equal to integer 0 counts as a refused load. After any other answer the module
  // is fetched by name, so the result can still be empty if "Item" gives no object.
  if (modules.invoke(mzComStringC("Load"), mzComArguments(first, name)) == mzComVariantC(int32_t{0}))
    return mzIDispatchC();
  mzLogMessage(mzComStringC());
  return moduleItem(manager, name);
}

mzIDispatchC getVBSModule(const mzComStringC& name) {
  mzComTraceScopeC trace("getVBSModule");
  mzIDispatchC manager = getScriptManager();
  if (!manager.isValid()) return mzIDispatchC();
  mzIDispatchC module = moduleItem(manager, name);
  mzLogMessage(mzComStringC());
  return module;
}

int32_t evalVBSExpression(const mzComStringC& expression, mzComVariantC& value) {
  mzComTraceScopeC trace("evalVBSExpression");
  mzComPtrC found;
  // A status other than 0 means no service; this returns without showing anything, unlike a failed
  // evaluation below.
  if (mzComGetActiveDispatch("iface.commservice", mzIDispatch::iid(), 0, found) != 0) return 0;
  const mzIDispatchC service(found);
  mzComVariantC answer;
  if (callDispatchMethod(service, "EvalVBSExpression", answer, expression) != 0) {
    (void)reportLastError();  // shown to the user
    return 0;
  }
  // Assigned only after success, which is why the call fills a local answer first. The result is
  // the reverse of the dispatch status: 1 here for a status of 0.
  value = answer;
  return 1;
}

}  // namespace QuilCadComm
