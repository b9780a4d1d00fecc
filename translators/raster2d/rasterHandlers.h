// The tree-reader handlers of the raster renderer and the reader they run on. The drawing
// handler is the shared one; the figure handler reduces the figure's items to lines, circles,
// arcs, ellipses and shape attributes, moves them to the figure's insert point (changing the input
// tree in place) and draws them on the reader's canvas. Texts, interpolated curves and hatches
// are not drawn.
#pragma once

#include "m2dwalk/m2dWalk.h"
#include "raster2d/rasterCanvas.h"

namespace raster2d {

// The reader of one rendering: it carries the canvas the handlers draw on.
using rasterReaderC = m2dTargetReaderT<RasterCanvas>;

// Draws every child of items, in order, with the stroke the shape attributes among them set.
void drawFigureItems(const RasterCanvas& canvas, const metaObjectVirtualDataBaseC& items);

// "FIGURE": the figure's shapes on the canvas. Throws std::logic_error on a reader that is no
// rasterReaderC.
class m2dFigureHandlerC : public m2dHandlerC {
 public:
  m2dFigureHandlerC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// The handlers of one rendering on a new reader of the canvas.
void addRasterHandlers(rasterReaderC& reader);

}  // namespace raster2d
