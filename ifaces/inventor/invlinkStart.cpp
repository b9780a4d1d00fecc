// The module's static registrations after the proxy class's (myAppProxy.cpp, which the module
// links first): the plug-in's start, which attaches the library to the engine, then the resource
// table of its catalogs and its translation domain.
#include "inventor/invRelease.h"
#include "invlink.h"
#include "quilcore/mzIResourceRegistry.h"
#include "translator/mzComAutoResource.h"
#include "translator/mzComAutoTranslator.h"
#include "translator/translatorPluginStart.h"

// The module's catalogs, compiled from invlink2012_*.ts by the build.
extern const mzComResourceTableS invlink2012Resources;

extern const int invlinkStarted;
const int invlinkStarted = translatorPluginStart<PInvPlugin>("PInvPlugin");

namespace {
mzComAutoResource autoResource(&invlink2012Resources);
mzComAutoTranslator autoTranslator(invlink::buildModuleName());
}  // namespace
