#include "QuilMetaApi/m3d/m3dShape.h"

#include "QuilMetaApi/metaStoreOps.h"

m3dShapesC m3dShapeBaseC::getParentShapes() const { return m3dShapesC(getParent(), false); }

m3dLineC m3dLineC::create(const vectorC2d<double>& start, const vectorC2d<double>& end, bool owns) {
  const m3dLineC line(metaObjectC::create(getClassKey(), false).getThis(), owns);
  (void)line.setEndPoints(start, end);
  return line;
}

m3dShapeBaseC m3dShapesC::getNextShape(const metaObjectVirtualDataBaseC& shape) const {
  const int32_t count = countItems();
  const int32_t index = indexOfItem(shape.getThis());
  return m3dShapeBaseC(getItemNode(index + 1 < count ? index + 1 : 0), false);
}

m3dShapeBaseC m3dShapesC::getPreviousShape(const metaObjectVirtualDataBaseC& shape) const {
  const int32_t index = indexOfItem(shape.getThis());
  return m3dShapeBaseC(getItemNode(index - 1 >= 0 ? index - 1 : countItems() - 1), false);
}

double m3dShapesC::getShortestShape(m3dShapeBaseC& shortest) const {
  double minimum = kNoShape;
  for (metaTreePtrT child = metaops::firstChild(getThis()); child; child = metaops::nextSibling(child)) {
    const double length = mBaseShape2dC(child, false).getLength();
    if (length < minimum) {
      minimum = length;
      shortest = m3dShapeBaseC(child, false);
    }
  }
  return minimum;
}

void m3dLoopsC::scale(double factor) const {
  for (int32_t k = getLoopCount() - 1; k >= 0; --k) getLoop(k).scaleItems(factor);
}
