// The start of the library rasterout: its one translator plug-in registered with the format
// manager when the engine starts, and the image library's clean-up when the library is unloaded.
#include <Magick++.h>

#include "raster2d/PRaster2DPlugin.h"
#include "translator/translatorPluginStart.h"

extern const int rasteroutStarted;
const int rasteroutStarted =
    translatorPluginStart<PRaster2DPlugin>(PRaster2DPlugin::className, &Magick::TerminateMagick);
