// The application proxy and its registration with the module's proxy factory (priority 80: after
// the catalogs' table and translation domain, before the plug-in at -1000).
#include "myAppProxy.h"

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "inventor/build3d.h"
#include "inventor/invRelease.h"

namespace ids = invcomtools;

namespace {
constexpr auto appProxyMembers = proxyMemberTable<myAppProxy>(
    proxyMethod<&myAppProxy::Foo>("Foo"), proxyMethod<&myAppProxy::GetDefaultTemplate>("GetDefaultTemplate"));
}  // namespace

const proxyMemberDescListS myAppProxy::descriptor =
    proxyDescribe<myAppProxy, QuilCadComm::cadApplicationProxyC>("myAppProxy", appProxyMembers);

namespace {
// The module's proxy factory, made at load: its listener is then among those the engine sorts at
// the first server init, so the factory registers with the engine at 100 with the catalogs'
// table, before the proxy class is registered with it (80) and the plug-in (-1000).
const bool factoryMade = proxyFactoryC::instance() != nullptr;
proxyAutoRegisterT<myAppProxy> appProxyRegistration;
}  // namespace

myAppProxy::~myAppProxy() { const mzComTraceScopeC scope("~myAppProxy()"); }

unsigned myAppProxy::getCadName(mzComStringC& cadName) {
  cadName = "INVENTOR";
  return 0;
}

unsigned myAppProxy::getCadVersion(mzComStringC& cadVersion) {
  cadVersion = invlink::releaseText();
  return 0;
}

mzComStringC myAppProxy::Foo() { return mzComStringC("42"); }

mzComStringC myAppProxy::GetDefaultTemplate(const mzComVariantC& docType, const mzComVariantC& measure) {
  const int32_t type = mzComVariantC::toIntChecked(docType);
  const int32_t system = mzComVariantC::toIntChecked(measure);
  return mzComTraceOperation("GetDefaultTemplate(dicObj,measure)", [&] {
    const creation3dS context = createForLocal();
    if (!context.application) _com_issue_error(E_POINTER);
    const ids::dispPtrT files = ids::getObject(context.application.get(), ids::application::fileManager);
    if (!files) _com_issue_error(E_POINTER);
    return mzComStringC(static_cast<_bstr_t>(
        ids::callById(files.get(), ids::fileManager::getTemplateFile, DISPATCH_METHOD,
                      {ids::integer(type), ids::integer(system),
                       ids::integer(ids::fileManager::templateStandard), ids::missing()})));
  });
}
