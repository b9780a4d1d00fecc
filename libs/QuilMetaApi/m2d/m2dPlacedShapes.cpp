// The placed shapes of a figure.
#include "QuilMetaApi/m2d/m2dPlacedShapes.h"

#include <new>

#include "QuilMetaApi/math/matrixC3x3.h"

// An empty kept list leaves no name to exclude, so every shape is converted.
m2dFigurItemsC placedFigureShapes(const m2dFigureC& figure, std::initializer_list<const char*> kept) {
  const m2dFigurItemsC items = m2dFigureC::createFigurItems(1);
  m2dNameListT names;
  for (const char* name : kept)
    if (!names.add(mzComStringC(name))) throw std::bad_alloc();
  (void)figure.getFigurItems().collectFromNamed(1, names, 0.01, 0.00001, items);
  // The turn is about the origin and must precede the move: with 180 degrees and insert point (10,
  // 0), (1, 0) ends at (9, 0), not (-11, 0).
  const m2dInsertPointC insert = figure.getInsertPoint();
  matrixC3x3<double> rotation;
  rotation.setRotationZ(insert.getRotation());
  items.transfItems(rotation);
  shapesTranslate(items, insert.getPoint().get(metaObjectVirtualDataBaseC::ATTRVALUEREF));
  return items;
}
