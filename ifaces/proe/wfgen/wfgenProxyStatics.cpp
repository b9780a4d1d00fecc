// The generator's script object classes, registered with the proxy factory at every server init,
// in this order: the application proxy, the script object model of the session in the order of
// its hierarchy, the Pro/ENGINEER script objects and the PDM server connector. Their descriptors
// are constants without alias, flags or create function, so none of them is made by name. The
// base library's registrations (the CAD application proxy base and the exchange proxies) and the
// program's own (wfgenModule.cpp) follow in the link order.
#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "proe/ProEWildfireProxy.h"
#include "proe/QuilCadProxies.h"
#include "proe/proemodelproxy.h"
#include "proe/windchill.h"

namespace {
using namespace QuilCadProxies;
proxyAutoRegisterT<ProEWildfireProxy> wildfireRegistration;
proxyAutoRegisterT<cadObjectC> cadObjectRegistration;
proxyAutoRegisterT<cadScriptingRootC> cadScriptingRootRegistration;
proxyAutoRegisterT<cadDocumentC> cadDocumentRegistration;
proxyAutoRegisterT<cadModelC> cadModelRegistration;
proxyAutoRegisterT<cadPartC> cadPartRegistration;
proxyAutoRegisterT<cadAssemblyC> cadAssemblyRegistration;
proxyAutoRegisterT<cadWindowC> cadWindowRegistration;
proxyAutoRegisterT<cadFeatureC> cadFeatureRegistration;
proxyAutoRegisterT<cadCsysFeatureC> cadCsysFeatureRegistration;
proxyAutoRegisterT<cadPlaneFeatureC> cadPlaneFeatureRegistration;
proxyAutoRegisterT<ProEDocumentProxy> documentRegistration;
proxyAutoRegisterT<ProEFeatureProxy> featureRegistration;
proxyAutoRegisterT<ProEModelProxy> modelRegistration;
proxyAutoRegisterT<ProEScriptingRootProxy> scriptingRootRegistration;
proxyAutoRegisterT<ProEWindowProxy> windowRegistration;
proxyAutoRegisterT<proEWindchillC> windchillRegistration;
}  // namespace
