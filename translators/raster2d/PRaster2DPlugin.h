// The translator plug-in of the library rasterout: a 2D drawing of the neutral model ("META2DV2")
// as a picture file, one output format per file type (rasterFormats), each with its option page
// (mRaster2DOptionsAttr.h) and hidden in the host's user interface. A conversion renders the whole
// drawing, fitted into the picture, onto a white canvas (rasterCanvas.h) and writes the picture at
// OUTPUTLOCATION; the image library takes the file type from that name's extension. The file is
// written whole or not at all. A conversion answers 0 when the file was written and 1 otherwise
// (another output format, a context or drawing that cannot be read, a picture the image library
// cannot make or encode, a file that cannot be written), logging the reason on the channel
// "tavorin.translators.rasterout"; it sets no response text and reports no progress. It changes
// the input drawing in place (scaled, figures moved to their insert points).
//
// Creating the plug-in initialises the image library for the process and hands it the security
// policy of the file rasterout.policy.xml beside the module (README.md).
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "raster2d/rasterCanvas.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorPlugin.h"

class PRaster2DPlugin final : public translatorPluginT<PRaster2DPlugin, mzITranslatorPluginV1> {
 public:
  static constexpr const char* className = "PRaster2DPlugin";
  // The policy file beside the module.
  static constexpr const char* policyFileName = "rasterout.policy.xml";

  PRaster2DPlugin();

  [[nodiscard]] unsigned getCaps(metaTreePtrT& outptr) override;
  [[nodiscard]] unsigned testPrecondition(metaTreePtrT& inout, int& ok) override;
  [[nodiscard]] unsigned convertMetaTree(const metaTreePtrT& opts,
                                         const mzComPtrT<mzITranslatorProgress>& callback) override;
};

// An output format of the description.
struct rasterFormatS {
  const char* name;
  const char* description;
  const char* extension;
  const char* bitmap;
  bool withQuality;  // its page has "compFac" (mRaster2DOptionsAttr2C)
};

inline constexpr std::array<rasterFormatS, 7> rasterFormats = {{
    {"PNG2D", "PNG 2D", "png", "exportpng.bmp", true},
    {"JPG2D", "JPG 2D", "jpg", "exportjpg.bmp", true},
    {"BMP2D", "BMP 2D", "bmp", "exportbmp.bmp", false},
    {"TIFF2D", "TIFF 2D", "tiff", "exporttiff.bmp", false},
    {"GIF2D", "GIF 2D", "gif", "exportgif.bmp", false},
    {"PDF2D", "PDF 2D", "pdf", "exportpdf.bmp", false},
    {"TGA2D", "TGA 2D", "tga", "exporttga.bmp", false},
}};

// What a conversion reads of its context: the format (an index of rasterFormats), the file to
// write, and the page's width, height, resolution and quality factor, each truncated toward zero
// (a missing page or option reads as 0). The quality handed to the canvas is the factor itself,
// except for PNG: 100 minus the factor, 1 instead of 0.
struct rasterJobS {
  size_t format = 0;
  QString location;
  int32_t width = 0;
  int32_t height = 0;
  int32_t dpi = 0;
  int32_t quality = 0;
};

// The job of a context; nothing for an output format name that is none of rasterFormats (compared
// without regard to case). Throws what reading the context throws.
std::optional<rasterJobS> rasterJobOf(const mDllIfaceExecuteIOC& context);

// One conversion of the context, as convertMetaTree makes it; drawn, when given, sees the canvas
// once the drawing is on it, before the file is written. Catches every exception.
unsigned convertRasterContext(const metaTreePtrT& opts,
                              const std::function<void(const RasterCanvas&)>& drawn = nullptr);
