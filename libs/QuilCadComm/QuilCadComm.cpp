#include "QuilCadComm/QuilCadComm.h"

#include "QuilCadComm/cadApplicationProxy.h"
#include "QuilCadComm/userMessages.h"
#include "QuilCadSystem/mzModule.h"
#include "QuilCadSystem/mzModuleWide.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"

namespace QuilCadComm {

namespace {

// The library-wide state, made on first use (a library that never binds makes none) and released
// with the library's other module-wide objects, before the core's services go.
struct commStateS {
  mzComApiPtrT<mzIDispatchC> application;
  mzComStringC name;
  bool bound = false;
};
using commStateT = mzModuleWideT<commStateS, -1000>;

QuilCadCommCleanupC cleanup;

// The host application's signals and the proxy methods they reach, in the order of connecting.
// The first method keeps its lower-case c: method lookup ignores case.
constexpr struct {
  const char* signal;
  const char* method;
} lifecycleSignals[] = {
    {"commandLineInitialized()", "OncommandLineInitialized"},
    {"guiInitialized()", "OnGuiInitialized"},
    {"scriptingInitialized()", "OnScriptingInitialized"},
    {"applicationInitialized()", "OnApplicationInitialized"},
};

}  // namespace

int QuilCadCommCleanupC::serverInit() {
  mzComTraceScopeC trace("QuilCadComm Server Init");
  return 0;
}

int QuilCadCommCleanupC::serverDone() {
  mzComTraceScopeC trace("QuilCadComm Server Done");
  return 0;
}

mzComApiPtrT<mzIDispatchC>& applicationPointer() { return commStateT::instance()->application; }

mzComStringC applicationName() {
  const commStateS* state = commStateT::existing();
  return state ? state->name : mzComStringC();
}

void setApplicationName(const mzComStringC& name) { commStateT::instance()->name = name; }

bool isBound() {
  const commStateS* state = commStateT::existing();
  return state && state->bound;
}

bool getApplicationFramework(mzComPtrT<mzIComAppFramework>& out) {
  out.detach();
  mzComPtrT<mzIComEngine> engine;
  if (mzComGetEngine(engine) != 0) return false;
  mzComPtrC framework;
  if (engine->getFramework(framework) != 0) return false;
  out = mzComPtrT<mzIComAppFramework>(framework);
  return out.isValid();
}

bool QuilCadCommInit(int32_t mode) {
  mzComTraceScopeC trace("QuilCadCommInit");
  wchar_t module[1024] = {};
  QuilCoreGetModuleFileName(reinterpret_cast<const void*>(&QuilCadCommInit), module, 1024);
  mzLogMessage("Module:'" + mzComStringC(module) + "'");
  if (mzComInitialize(static_cast<uint32_t>(mode)) != 0) return false;
  mzLogMessage("Engine startup complete");
  (void)mzComSetMarshalMode(1);  // the marshaller of a started engine takes the mode
  return true;
}

bool bindToApplication(const mzComPtrC& proxy, const mzComStringC& appName, const mzComStringC& versionText) {
  mzComTraceScopeC trace("bindToApplication");
  commStateS& state = *commStateT::instance();
  // Stored before any check, and kept whatever follows.
  state.application = mzIDispatchC(proxy);
  mzComPtrT<mzIComEngine> engine;
  if (mzComGetEngine(engine) != 0) return false;
  mzLogMessage("engine OK");
  mzComPtrC frameworkObject;
  if (engine->getFramework(frameworkObject) != 0) return false;
  mzComPtrT<mzIComAppFramework> framework(frameworkObject);
  if (!framework.isValid()) return false;
  mzComPtrC application;
  if (framework->getApplication(application) != 0) return false;
  mzLogMessage("Framework ok");
  if (proxy.isValid()) {
    if (framework->registerApplicationObject(proxy.iface(), 0) != 0) return false;
    mzLogMessage("Application Object OK");
    // The answer was given once already; a refusal now shows in the connections below.
    (void)framework->getApplication(application);
    const mzIDispatchC host(application);
    for (const auto& connection : lifecycleSignals) {
      mzComVariantC dropped;
      if (callDispatchMethod(host, "connectsignal", dropped, connection.signal, proxy, connection.method) !=
          0)
        (void)reportLastError();  // shown to the user; the binding goes on
    }
  } else {
    mzLogMessage("Skip Application Proxy");
  }
  if (framework->registerApplicationInfo(appName, versionText, mzComStringC("quil"), mzComStringC("ifaces"),
                                         appName) != 0)
    return false;
  state.name = appName;
  mzLogMessage("Application Info OK");
  if (framework->initApplication(0) != 0) return false;
  mzLogMessage("Init Application Done");
  state.bound = true;
  return true;
}

bool QuilCadCommTerm() {
  mzLogMessage("QuilCadCommTerm");
  mzComPtrT<mzIComEngine> engine;
  if (mzComGetEngine(engine) == 0) {
    mzLogMessage(mzComStringC());
    mzComPtrC frameworkObject;
    const bool available = engine->getFramework(frameworkObject) == 0;
    const mzComPtrT<mzIComAppFramework> framework(frameworkObject);
    if (available && framework.isValid()) {
      mzLogMessage(mzComStringC());
      const commStateS* state = commStateT::existing();
      // The withdrawal's answer changes nothing: the layer ends either way.
      (void)framework->registerApplicationObject(state ? state->application.get().iface() : nullptr, 128);
    }
  }
  mzLogMessage("at shutdown");
  mzLogSetMode(0);
  return mzComUninitialize() == 0;
}

}  // namespace QuilCadComm
