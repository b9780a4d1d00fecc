#include "QuilCadComm/scriptModules.h"

#include "QuilCadComm/environment.h"
#include "QuilCadComm/userMessages.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComVariantArray.h"

namespace QuilCadComm {

namespace {

void logText(int32_t line, const mzComStringC& text) { mzLogMessage(__FILE__, line, text); }

// "Modules" of the manager, then "Item"(name) on it.
mzIDispatchC moduleItem(mzIDispatchC& manager, const mzComStringC& name) {
  mzIDispatchC modules = manager.getProperty(mzComStringC("Modules")).toDispatch();
  mzComVariantArrayC arguments;
  arguments.append(mzComVariantC(name));
  return modules.invoke(mzComStringC("Item"), arguments).toDispatch();
}

}  // namespace

mzIDispatchC getScriptManager() { return mzIDispatchC::createObject("zkttools.scriptmanager"); }

mzIDispatchC loadVBSModule(const mzComStringC& first, const mzComStringC& name) {
  mzComTraceScopeC trace(__FILE__, __LINE__, "loadVBSModule:" + first + "," + name);
  const localContextScopeC scope;
  mzIDispatchC manager = getScriptManager();
  if (!manager.isValid()) return mzIDispatchC();
  logText(__LINE__, mzComStringC());
  mzIDispatchC modules = manager.getProperty(mzComStringC("Modules")).toDispatch();
  mzComVariantArrayC arguments;
  arguments.append(mzComVariantC(first));
  arguments.append(mzComVariantC(name));
  if (modules.invoke(mzComStringC("Load"), arguments) == mzComVariantC(int32_t{0})) return mzIDispatchC();
  logText(__LINE__, mzComStringC());
  return moduleItem(manager, name);
}

mzIDispatchC getVBSModule(const mzComStringC& name) {
  mzComTraceScopeC trace(__FILE__, __LINE__, "getVBSModule");
  mzIDispatchC manager = getScriptManager();
  if (!manager.isValid()) return mzIDispatchC();
  mzIDispatchC module = moduleItem(manager, name);
  logText(__LINE__, mzComStringC());
  return module;
}

int32_t evalVBSExpression(const mzComStringC& expression, mzComVariantC& value) {
  mzComTraceScopeC trace(__FILE__, __LINE__, "evalVBSExpression");
  mzComPtrC found;
  if (mzComGetActiveDispatch("iface.commservice", mzIDispatch::iid(), 0, found) != 0) return 0;
  const mzIDispatchC service(found);
  mzComVariantArrayC arguments;
  arguments.append(mzComVariantC(expression));
  mzComVariantC answer;
  if (callDispatchI(service, mzComStringC("EvalVBSExpression"), mzDispatchMethod, arguments, &answer,
                    nullptr) != 0) {
    (void)reportLastError();  // shown to the user
    return 0;
  }
  value = answer;
  return 1;
}

}  // namespace QuilCadComm
