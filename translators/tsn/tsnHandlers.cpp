#include "tsn/tsnHandlers.h"

#include "QuilCore/qt/mzComStringQt.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/m2d/m2dShape.h"

namespace {

// The element kinds the format writes; acceptShapes converts the others where it can.
m2dNameListT acceptedKinds() {
  return m2dNameList({m2dShapeAttrC::getClassKey(), m2dLineC::getClassKey(), m2dCircleC::getClassKey(),
                      m2dArcC::getClassKey(), m2dTextC::getClassKey()});
}

// One record for an item, by the first of its classes in the format's order; any other shape as
// the segments between its successive points.
void writeItem(tsnTextC& text, metaTreePtrT item) {
  if (m2dShapeAttrC::isValidClass(item)) {
    const m2dShapeAttrC attr(item, false);
    text.shapeAttribute(attr.getWidth(), attr.getType());
  } else if (m2dArcC::isValidClass(item)) {
    const m2dArcC arc(item, false);
    text.arc(arc.getFirstPoint(), arc.getSecondPoint(), arc.getThirdPoint());
  } else if (m2dLineC::isValidClass(item)) {
    const m2dLineC line(item, false);
    text.line(line.getFirstPoint(), line.getSecondPoint());
  } else if (m2dCircleC::isValidClass(item)) {
    const m2dCircleC circle(item, false);
    text.circle(circle.getMiddlePoint(), circle.getRad(metaObjectVirtualDataBaseC::ATTRVALUEREF));
  } else if (m2dTextC::isValidClass(item)) {
    const m2dTextC label(item, false);
    text.text(toQString(label.getText().quote()), label.getTextPoint(), label.getHeight(), label.getAngle(),
              label.getTextRelPos(), label.getTextAlign());
  } else {
    shapePointsT points;
    (void)mBaseShape2dC(item, false).getPoints(points, 0.0);
    for (uint32_t k = 1; k < points.count(); ++k) text.segment(points[k - 1], points[k]);
  }
}

}  // namespace

void writeFigureItems(tsnTextC& text, const metaObjectVirtualDataBaseC& items) {
  forEachChild(items, [&](metaTreePtrT item) { writeItem(text, item); });
}

m2dFigureHandlerC::m2dFigureHandlerC() : m2dHandlerC(m2dFigureC::getClassKey()) {}

void m2dFigureHandlerC::execute(metaReaderC& reader, metaTreePtrT content, void*) {
  tsnTextC& text = tsnReaderC::of(reader, "the TSN figure handler");
  const m2dFigureC figure = placedFigure(content, acceptedKinds());
  if (!figure.getThis()) return;
  writeFigureItems(text, figure.getFigurItems());
  const m2dExplodedDimsC dimensions = figure.getExplodedDimensions();
  if (!dimensions.getAttrEnum().isValid()) return;
  text.explodedDimensions();
  forEachChild(dimensions, [&](metaTreePtrT element) {
    if (!m2dLineC::isValidClass(element)) return;
    const m2dLineC line(element, false);
    text.line(line.getFirstPoint(), line.getSecondPoint());
  });
}
