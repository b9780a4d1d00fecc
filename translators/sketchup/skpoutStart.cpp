// The start of the library skpout: its one translator plug-in registered with the format
// manager when the engine starts.
#include "sketchup/PSketchupPlugin.h"
#include "translator/translatorPluginStart.h"

extern const int skpoutStarted;
const int skpoutStarted = translatorPluginStart<PSketchupPlugin>(PSketchupPlugin::className);
