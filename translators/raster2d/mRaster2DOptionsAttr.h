// The option pages of the raster export's output formats, "OPTPAGERASTER2D": "OutputWidth" and
// "OutputHeight" (the picture size in pixels), "OutputDPI" (the resolution stored in the picture,
// pixels per inch) and, on the page of PNG and JPEG, "compFac" (the quality factor), all "int"
// options. Both classes fill a page that has no "ID" yet and leave one that has an "ID" as it is;
// both pages carry the same identifier.
#pragma once

#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"
#include "QuilMetaApi/metaView.h"

namespace raster2dpage {

inline constexpr const char* pageId = "OPTPAGERASTER2D";
inline constexpr const char* width = "OutputWidth";
inline constexpr const char* height = "OutputHeight";
inline constexpr const char* dpi = "OutputDPI";
inline constexpr const char* quality = "compFac";

}  // namespace raster2dpage

// The first three options: width, height, resolution.
class mRaster2DOptionsAttr1C : public metaViewT<mRaster2DOptionsAttr1C, mDllIfaceOptionPageC> {
 public:
  using metaViewT::metaViewT;
  explicit mRaster2DOptionsAttr1C(const mDllIfaceOptionPageC& page);
};

// All four options: the first three and the quality factor.
class mRaster2DOptionsAttr2C : public metaViewT<mRaster2DOptionsAttr2C, mDllIfaceOptionPageC> {
 public:
  using metaViewT::metaViewT;
  explicit mRaster2DOptionsAttr2C(const mDllIfaceOptionPageC& page);
};
