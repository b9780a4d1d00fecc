// The statics of the plug-in module alone: its resource table, its translation domain and the
// library's start, which registers the plug-in class (ProEWildfirePlugin.cpp, part of
// proelink_classes, which the generator programs link too) after them.
#include "ProEWildfirePlugin.h"
#include "quilcore/mzIResourceRegistry.h"
#include "translator/mzComAutoResource.h"
#include "translator/mzComAutoTranslator.h"
#include "translator/translatorPluginStart.h"

// The module's catalogs, compiled from proelink_*.ts by the build.
extern const mzComResourceTableS proelinkResources;

namespace {
mzComAutoResource autoResource(&proelinkResources);
mzComAutoTranslator autoTranslator(ProEWildfirePlugin::moduleName);
}  // namespace

// The library's start, after its other registration objects.
extern const int proelinkStarted;
const int proelinkStarted = translatorPluginStart<ProEWildfirePlugin>("ProEWildfirePlugin");
