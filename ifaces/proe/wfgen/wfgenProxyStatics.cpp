// The generator's script object classes, registered with the proxy factory at every server init,
// in this order: the script object model of the session in the order of its hierarchy, the
// Pro/ENGINEER script objects, the application proxy and the PDM server connector.
#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "proe/ProEWildfireProxy.h"
#include "proe/QuilCadProxies.h"
#include "proe/proemodelproxy.h"
#include "proe/windchill.h"

namespace {
using namespace QuilCadProxies;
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
proxyAutoRegisterT<ProEScriptingRootProxy> scriptingRootRegistration;
proxyAutoRegisterT<ProEDocumentProxy> documentRegistration;
proxyAutoRegisterT<ProEModelProxy> modelRegistration;
proxyAutoRegisterT<ProEFeatureProxy> featureRegistration;
proxyAutoRegisterT<ProEWindowProxy> windowRegistration;
proxyAutoRegisterT<ProEWildfireProxy> wildfireRegistration;
proxyAutoRegisterT<proEWindchillC> windchillRegistration;
}  // namespace
