/*
 * Implements the shared steps from a drawing to its placed figures. The drawing handler passes
 * each figure back to the reader, and placedFigure then filters and moves that figure's items for
 * output. placedExtents measures with the same insert point transform, but on copies, so it can
 * run before the output without disturbing it.
 */
#include "m2dwalk/m2dWalk.h"

#include <algorithm>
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

// A name that cannot be added throws, so a caller never filters with an incomplete list.
m2dNameListT m2dNameList(std::initializer_list<mzComStringC> keys) {
  m2dNameListT names;
  for (const mzComStringC& key : keys) {
    if (!names.add(key)) throw std::bad_alloc();
  }
  return names;
}

// The point goes into elements 6 and 7 after the rotation is set, so items turn about their own
// origin and move afterwards. With a rotation of 180 and the point (10, 0), an item at (1, 0) goes
// to (-1, 0) and ends at (9, 0).
matrixC3x3<double> insertPointTransform(const m2dInsertPointC& insert) {
  const vectorC2d<double> at = insert.getPoint().get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  matrixC3x3<double> matrix;
  matrix.setRotationZ(insert.getRotation());
  matrix[6] = at.x;
  matrix[7] = at.y;
  return matrix;
}

namespace {

// The placed box of one figure widened into min and max; false when it has nothing to measure.
bool widenByPlacedFigure(const m2dFigureC& figure, vectorC2d<double>& min, vectorC2d<double>& max) {
  const m2dFigurItemsC items = figure.getFigurItems();
  if (!items.getThis()) return false;
  const m2dFigurItemsC copy(items.dup(1, 1), true);
  if (!copy.getThis()) return false;
  copy.transfItems(insertPointTransform(figure.getInsertPoint()));
  vectorC2d<double> lo(0, 0);
  vectorC2d<double> hi(0, 0);
  if (!copy.getBoundingBox(lo, hi)) return false;
  // Both corners count for both ends, so the order in which they come back does not matter: x
  // values of 5 in lo and 2 in hi still widen the range to 2 through 5.
  min = {std::min({min.x, lo.x, hi.x}), std::min({min.y, lo.y, hi.y})};
  max = {std::max({max.x, lo.x, hi.x}), std::max({max.y, lo.y, hi.y})};
  return true;
}

}  // namespace

int32_t placedExtents(const m2dDocumentC& document, vectorC2d<double>& min, vectorC2d<double>& max) {
  const bool figure = m2dFigureC::isValidClass(document.getThis());
  if (!figure && !m2dDrawingC::isValidClass(document.getThis())) return document.getExtents(min, max);
  min = {1e10, 1e10};
  max = {-1e10, -1e10};
  if (figure) return widenByPlacedFigure(m2dFigureC(document.getThis(), false), min, max) ? 1 : 0;
  int32_t measured = 0;
  forEachChild(m2dDrawingC(document.getThis(), false).getDrawItems(), [&](metaTreePtrT child) {
    // Set but never cleared, so a figure with nothing to measure does not discard the box of the
    // others.
    if (widenByPlacedFigure(m2dFigureC(child, false), min, max)) measured = 1;
  });
  return measured;
}

// Call this once per figure: the items are changed in place while the insert point stays, so a
// second call, or placedExtents afterwards, would apply the move again.
m2dFigureC placedFigure(metaTreePtrT content, const m2dNameListT& kinds) {
  const metaTreePtrT node = m2dHandlerC::elementOf(content);
  if (!node) return m2dFigureC();
  const m2dFigureC figure(node, false);
  (void)figure.acceptShapes(1, kinds);
  figure.getFigurItems().transfItems(insertPointTransform(figure.getInsertPoint()));
  return figure;
}
