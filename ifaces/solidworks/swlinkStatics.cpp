// The link's scriptable class, registered with the module's proxy factory at every server init.
// The plug-in's registration follows in swlink.cpp, which the module links after this unit.
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "myAppProxy.h"
#include "swlink.h"

namespace {

constexpr auto appProxyMembers = proxyMemberTable<myAppProxy>(proxyMethod<&myAppProxy::foo>("Foo"));

// Creatable by its class name in the module's own factory; without an alias the engine never
// lists it.
constexpr proxyMemberDescListS describeAppProxy() {
  proxyMemberDescListS d =
      proxyDescribe<myAppProxy, QuilCadComm::cadApplicationProxyC>("myAppProxy", appProxyMembers);
  d.create = []() -> mzIUnknown* { return (new myAppProxy)->getControllingObject(); };
  return d;
}

}  // namespace

const proxyMemberDescListS myAppProxy::descriptor = describeAppProxy();

myAppProxy::~myAppProxy() { mzLogTrace(mzLogTraceEnter, "~myAppProxy()"); }

unsigned myAppProxy::getCadName(mzComStringC& cadName) {
  cadName = "Solidworks";
  return 0;
}

unsigned myAppProxy::getCadVersion(mzComStringC& cadVersion) {
  cadVersion = swlink::releaseYearText();
  return 0;
}

mzComStringC myAppProxy::foo() { return mzComStringC("42"); }

namespace {
// The module's proxy factory, made at load: its listener is then among those the engine sorts at
// the first server init, so the factory registers with the engine first (100), the proxy class
// next (80) and the plug-in last (-1000).
const bool factoryMade = proxyFactoryC::instance() != nullptr;
proxyAutoRegisterT<myAppProxy> appProxyRegistration;
}  // namespace
