/*
 * Registers a CAD application with the host's framework and reads the host's global options inside
 * a shared scripting context. The option functions each open a localContextScopeC, which takes the
 * context from getLocalContext and keeps it active until the function returns. That context is
 * created once through hostService and cached. loadEnvironment should run before the first option
 * request, because the application pointer it stores is handed to the context only when the
 * context is created.
 */
#include "QuilCadComm/environment.h"

#include "QuilCadComm/QuilCadComm.h"
#include "QuilCadComm/hostCalls.h"
#include "QuilCadComm/userMessages.h"
#include "QuilCadSystem/mzModuleWide.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComLog.h"

namespace QuilCadComm {

namespace {

// The context cache, made on the first getLocalContext and destroyed at unload; as a listener it
// lets go of the context when the engine stops.
struct contextCacheS {
  mzComApiPtrT<mzIDispatchC> context;
};
using contextCacheT = mzModuleWideT<contextCacheS, -1000>;

}  // namespace

// Turns the host's status convention round: 0 becomes true, while a status such as 1 shows the
// last error and becomes false.
bool succeededOrShown(int32_t status) {
  if (status == 0) return true;
  (void)reportLastError();  // shown; the caller goes on
  return false;
}

mzIDispatchC hostService(const char* name) {
  mzComPtrC found;
  if (mzComGetActiveDispatch(name, mzIDispatch::iid(), 0, found) == 0) return mzIDispatchC(found);
  mzLogMessage(mzComStringC("failed to retrieve ") + name);
  mzLogException();
  return mzIDispatchC();
}

bool loadEnvironment(const mzComPtrC& application, const char* name, const mzComStringC& versionText) {
  mzComTraceScopeC trace("loadEnvironment");
  const mzComStringC appName(name);
  // Pointer and name are set ahead of the first early return, so they stay in place even when this
  // function answers false.
  applicationPointer() = mzIDispatchC(application);
  setApplicationName(appName);
  mzComPtrT<mzIComEngine> engine;
  if (mzComGetEngine(engine) != 0) return false;
  mzLogMessage("engine OK");
  mzComPtrC frameworkObject;
  if (engine->getFramework(frameworkObject) != 0) return false;
  const mzComPtrT<mzIComAppFramework> framework(frameworkObject);
  if (!framework.isValid()) return false;
  return framework->registerApplicationInfo(appName, versionText, mzComStringC("quil"),
                                            mzComStringC("ifaces"), appName) == 0;
}

mzComStringC formatVersionString(int32_t major, int32_t minor, int32_t patch, int32_t build) {
  return mzComStringC::number(major) + "." + mzComStringC::number(minor) + "." + mzComStringC::number(patch) +
         " Build " + mzComStringC::number(build);
}

mzComApiPtrT<mzIDispatchC> getLocalContext() {
  mzComTraceScopeC trace("getLocalContext");
  // A reference, so the assignment below fills the module-wide cache and not a local copy.
  mzComApiPtrT<mzIDispatchC>& cache = contextCacheT::instance()->context;
  if (cache.isValid()) return cache;
  const mzIDispatchC service = hostService("iface.contextservice");
  if (!service.isValid()) return mzComApiPtrT<mzIDispatchC>();
  mzComVariantC created;
  (void)callReported(service, "CreateContext", &created);
  // Stored before the variable is added: if AddVariable fails, the context stays cached without
  // "UserApp", and later calls return it at once without another attempt.
  cache = created.toDispatch();
  (void)callReported(cache.get(), "AddVariable", nullptr, "UserApp", applicationPointer().get());
  return cache;
}

localContextScopeC::localContextScopeC() : context_(getLocalContext()) {
  if (context_.isValid()) (void)callReported(context_.get(), "activate", nullptr);
}

// Uses the context kept at construction; asking getLocalContext again could create a new one.
// Deactivate is sent even if "activate" failed, since only the pointer is tested.
localContextScopeC::~localContextScopeC() {
  if (context_.isValid()) (void)callReported(context_.get(), "Deactivate", nullptr);
}

mzComApiPtrT<mzIDispatchC> getGlobalOptions(const mzComStringC& name) {
  mzComTraceScopeC trace("getGlobalOptions appname'" + name + "'");
  // Covers the calls up to the return only. The option set outlives this scope, which is why the
  // reading functions open their own.
  const localContextScopeC scope;
  const mzIDispatchC service = hostService("iface.configservice");
  if (!service.isValid()) return mzComApiPtrT<mzIDispatchC>();
  mzComVariantC answer;
  (void)callReported(service, "GetConfig", &answer);
  const mzIDispatchC configuration = answer.toDispatch();
  // The answer of the opening is not used; a failure has been shown.
  if (!name.isEmpty())
    (void)callReported(configuration, "OpenWithConfigName", nullptr, name);
  else
    (void)callReported(configuration, "Open", nullptr);
  // Returned whether or not the opening succeeded, so a valid pointer does not prove that the
  // options were opened.
  return mzComApiPtrT<mzIDispatchC>(configuration);
}

mzComVariantC getGlobalOption(const mzComApiPtrT<mzIDispatchC>& options, const mzComStringC& section,
                              const mzComStringC& key, const mzComVariantC& defaultValue) {
  mzLogMessage("getGlobalOption:" + section + "," + key);
  const localContextScopeC scope;
  mzComVariantC value;
  // The value is examined only after a successful call. A failed call has already been shown to
  // the user, whereas an unset option falls back to the default with just a log line.
  if (!callReported(options.get(), "GetGlobalOption", &value, section, key) || value.isEmpty()) {
    mzLogMessage("return default");
    return defaultValue;
  }
  mzLogMessage("return config Value");
  return value;
}

mzComVariantArrayC getGlobalOptionArray(const mzComApiPtrT<mzIDispatchC>& options,
                                        const mzComStringC& section, const mzComStringC& key) {
  mzLogMessage("getGlobalOptionArray:" + section + "," + key);
  const localContextScopeC scope;
  mzComVariantC answer;
  mzComVariantArrayC values;
  if (callReported(options.get(), "GetGlobalOptionArray", &answer, section, key)) {
    const mzComVariantC plain = answer.toPlainValue();
    // A single value is not wrapped: an option holding just the text "A4" is no array and gives an
    // empty result, not an array of one.
    if (plain.isArray() && plain.getExt(values) == 0) {
      mzLogMessage("return config Array");
      return values;
    }
  }
  mzLogMessage("return empty Array");
  // A fresh array, so nothing a failed getExt may have left in values reaches the caller.
  return mzComVariantArrayC();
}

}  // namespace QuilCadComm
