#include "swlink.h"

#include "translator/translatorPluginStart.h"

// The library's start, after its other registration objects (swlinkStatics.cpp).
extern const int swlinkStarted;
const int swlinkStarted = translatorPluginStart<PSWPlugin>("PSWPlugin");

PSWPlugin::PSWPlugin()
    : restartCounter(mzComStringC("%tavorin_user%/swiface.cfg"), mzComStringC("Batchhost"),
                     mzComStringC("RestartCounter"), 0) {}

PSWPlugin::~PSWPlugin() = default;

unsigned PSWPlugin::getCaps(metaTreePtrT& outptr) {
  // The compiler's build date and time; with SOURCE_DATE_EPOCH set, that moment's (reproducible
  // builds).
  outptr = swlink::describePlugin(__DATE__ ":" __TIME__);
  return 0;
}

unsigned PSWPlugin::testPrecondition(metaTreePtrT&, int& ok) {
  ok = 1;
  return 0;
}

unsigned PSWPlugin::convertMetaTree(const metaTreePtrT&, const mzComPtrT<mzITranslatorProgress>&) {
  return 1;
}
