/*
 * Fills the raster export's option pages with their defaults; both constructors pass their own
 * view to one helper and differ only in the quality option.
 */
#include "raster2d/mRaster2DOptionsAttr.h"

namespace {

// The page's identifier, description, priority and options in order; withQuality adds "compFac".
// The descriptions are ISO 8859-1 texts.
void fillRasterPage(const mDllIfaceOptionPageC& page, bool withQuality) {
  // The identifier set next is also the mark of a filled page, so a second construction keeps
  // values already changed.
  if (!page.isValidObj() || page.hasId()) return;
  page.setId(raster2dpage::pageId);
  page.setDesc("Raster2D Zeichenoptionen");
  page.setPriority(0);
  page.addDefaultOption(raster2dpage::width, "Breite", "int", 500);
  // A hex escape runs on through every hex digit; it ends here because "h" is none, as "t" is
  // below.
  page.addDefaultOption(raster2dpage::height, "H\xF6he", "int", 500);
  page.addDefaultOption(raster2dpage::dpi, "DPI", "int", 100);
  if (withQuality) page.addDefaultOption(raster2dpage::quality, "Qualit\xE4t (1 bis 100)", "int", 75);
}

}  // namespace

mRaster2DOptionsAttr1C::mRaster2DOptionsAttr1C(const mDllIfaceOptionPageC& page)
    : metaViewT(page.getThis(), false) {
  fillRasterPage(*this, false);
}

mRaster2DOptionsAttr2C::mRaster2DOptionsAttr2C(const mDllIfaceOptionPageC& page)
    : metaViewT(page.getThis(), false) {
  fillRasterPage(*this, true);
}
