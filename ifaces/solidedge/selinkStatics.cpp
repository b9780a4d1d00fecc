// The link's scriptable classes, registered with the module's proxy factory at every server
// init, in this order. The module's resource table, translation domain and plug-in registration
// follow in selink.cpp, which the module links after this unit.
#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "insight/insight.h"
#include "myAppProxy.h"
#include "teamcenter/teamcenter.h"

namespace {
constexpr auto appProxyMembers = proxyMemberTable<myAppProxy>();
}  // namespace

const proxyMemberDescListS myAppProxy::descriptor =
    proxyDescribe<myAppProxy, QuilCadComm::cadApplicationProxyC>("myAppProxy", appProxyMembers);

namespace {
proxyAutoRegisterT<SolidEdgeBaseProxyC> solidEdgeBaseRegistration;
proxyAutoRegisterT<insightProxyC> insightRegistration;
proxyAutoRegisterT<prxTcxItemC> teamcenterItemRegistration;
proxyAutoRegisterT<prxTcxInterfaceC> teamcenterRegistration;
proxyAutoRegisterT<myAppProxy> appProxyRegistration;
}  // namespace
