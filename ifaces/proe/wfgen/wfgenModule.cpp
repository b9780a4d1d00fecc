// The program's translator plug-in, resources and translation domain, registered with the engine
// at every server init: the plug-in last of all (priority -1000), the resource bundle first (100),
// then the domain (90). A program is no plug-in library: the registration object is constructed
// directly, and the engine is started by the entry.
#include "ProEWildfirePlugin.h"
#include "translator/PTranslatorPluginAutoRegister.h"
#include "translator/mzComAutoResource.h"
#include "translator/mzComAutoTranslator.h"

// The module's catalogs, compiled from wfgen<version>_*.ts by the build.
extern const mzComResourceTableS wfgenResources;

namespace {
PTranslatorPluginAutoRegister<ProEWildfirePlugin> pluginRegistration("ProEWildfirePlugin");
mzComAutoResource autoResource(&wfgenResources);
mzComAutoTranslator autoTranslator(WFGEN_MODULE_NAME);
}  // namespace
