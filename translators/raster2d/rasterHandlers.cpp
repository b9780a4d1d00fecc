#include "raster2d/rasterHandlers.h"

#include <list>

#include "QuilMetaApi/m2d/m2dShape.h"

namespace raster2d {

namespace {

// The kinds the renderer draws as they are; acceptShapes converts the others where it can.
m2dNameListT acceptedKinds() {
  return m2dNameList({m2dLineC::getClassKey(), m2dCircleC::getClassKey(), m2dArcC::getClassKey(),
                      m2dShapeAttrC::getClassKey(), m2dEllipseC::getClassKey(),
                      m2dEllipseArcC::getClassKey()});
}

// The drawables of one item appended to the figure's list.
void drawItem(const RasterCanvas& canvas, metaTreePtrT item, std::list<Magick::Drawable>& drawables) {
  if (m2dShapeAttrC::isValidClass(item)) {
    const m2dShapeAttrC attr(item, false);
    canvas.setStroke(attr.getType(), attr.getCosmetic() != 0, &drawables);
  } else if (m2dLineC::isValidClass(item)) {
    const m2dLineC line(item, false);
    const Magick::Coordinate from = canvas.toPixel(line.getFirstPoint());
    const Magick::Coordinate to = canvas.toPixel(line.getSecondPoint());
    drawables.push_back(Magick::DrawableLine(from.x(), from.y(), to.x(), to.y()));
  } else if (m2dCircleC::isValidClass(item)) {
    const m2dCircleC circle(item, false);
    const Magick::Coordinate centre = canvas.toPixel(circle.getMiddlePoint());
    const double radius = circle.getRad(metaObjectVirtualDataBaseC::ATTRVALUEREF);
    drawables.push_back(Magick::DrawableCircle(centre.x(), centre.y(), centre.x() + radius, centre.y()));
  } else if (m2dIntCrvC::isValidClass(item) || m2dTextC::isValidClass(item)) {
    // Not drawn: a curve acceptShapes could not convert, and texts.
  } else {
    shapePointsT points;
    (void)mBaseShape2dC(item, false).getPoints(points, 0.0);
    if (points.count() == 0) return;
    std::list<Magick::Coordinate> coordinates;
    for (uint32_t k = 0; k < points.count(); ++k) coordinates.push_back(canvas.toPixel(points[k]));
    drawables.push_back(Magick::DrawablePolyline(coordinates));
  }
}

}  // namespace

void drawFigureItems(const RasterCanvas& canvas, const metaObjectVirtualDataBaseC& items) {
  // One pass of the image library over all the figure's shapes: it starts from the picture's
  // stroke and fill, which the shape attributes also leave on the picture for later figures.
  std::list<Magick::Drawable> drawables;
  bool shapes = false;
  forEachChild(items, [&](metaTreePtrT item) {
    const size_t before = drawables.size();
    drawItem(canvas, item, drawables);
    if (!m2dShapeAttrC::isValidClass(item) && drawables.size() > before) shapes = true;
  });
  if (shapes) canvas.image().draw(drawables);
}

m2dFigureHandlerC::m2dFigureHandlerC() : m2dHandlerC(m2dFigureC::getClassKey()) {}

void m2dFigureHandlerC::execute(metaReaderC& reader, metaTreePtrT content, void*) {
  const RasterCanvas& canvas = rasterReaderC::of(reader, "the raster figure handler");
  const m2dFigureC figure = placedFigure(content, acceptedKinds());
  if (!figure.getThis()) return;
  canvas.image().fillColor(Magick::Color("none"));
  drawFigureItems(canvas, figure.getFigurItems());
  canvas.figureDrawn();
}

void addRasterHandlers(rasterReaderC& reader) {
  reader.addCom(new m2dFigureHandlerC());
  reader.addCom(new m2dDrawingHandlerC());
}

}  // namespace raster2d
