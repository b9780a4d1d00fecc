#include "m2dwalk/m2dWalk.h"

#include <new>

#include "QuilMetaApi/metaTreeApi.h"

metaTreePtrT m2dHandlerC::elementOf(metaTreePtrT content) { return metaTreeApiC::seek_par(content); }

m2dDrawingHandlerC::m2dDrawingHandlerC() : m2dHandlerC(m2dDrawingC::getClassKey()) {}

void m2dDrawingHandlerC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  const metaTreePtrT node = elementOf(content);
  if (!node) return;
  const m2dDrawingItemsC figures = m2dDrawingC(node, false).getDrawItems();
  const int32_t count = figures.countItems();
  for (int32_t k = 0; k < count; ++k) reader.exeNode(figures.getItem(k).getThis(), data, 0);
}

m2dNameListT m2dNameList(std::initializer_list<mzComStringC> keys) {
  m2dNameListT names;
  for (const mzComStringC& key : keys) {
    if (!names.add(key)) throw std::bad_alloc();
  }
  return names;
}

matrixC3x3<double> insertPointTransform(const m2dInsertPointC& insert) {
  const vectorC2d<double> at = insert.getPoint().get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  matrixC3x3<double> matrix;
  matrix.setRotationZ(insert.getRotation());
  matrix[6] = at.x;
  matrix[7] = at.y;
  return matrix;
}

m2dFigureC placedFigure(metaTreePtrT content, const m2dNameListT& kinds) {
  const metaTreePtrT node = m2dHandlerC::elementOf(content);
  if (!node) return m2dFigureC();
  const m2dFigureC figure(node, false);
  (void)figure.acceptShapes(1, kinds);
  figure.getFigurItems().transfItems(insertPointTransform(figure.getInsertPoint()));
  return figure;
}
