// The plug-in module's start: the plug-in's registration, constructed after the other
// registration objects of the module (swlinkStatics.cpp), whose objects the link line takes
// first.
#include "swlink.h"
#include "translator/translatorPluginStart.h"

extern const int swlinkStarted;
const int swlinkStarted = translatorPluginStart<PSWPlugin>("PSWPlugin");
