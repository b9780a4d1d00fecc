// mBaseShapes2dC: a list whose children are shape elements of any kind (figure items, loops,
// sketch shapes). Each child is handled through a generic shape view, so through the class
// registered for its element name.
#pragma once

#include <cstdint>

#include "QuilMetaApi/mbase/mBaseShape2d.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"

class mBaseShapes2dC : public metaViewT<mBaseShapes2dC, metaObjListObjectCommonBaseTemplateC<mBaseShape2dC>> {
 public:
  using metaViewT::metaViewT;

  // A generic view of the shape at index (without node past the end).
  mBaseShape2dC getShape(int32_t index) const { return mBaseShape2dC(getItemNode(index), false); }

  // transf on every shape, in order.
  void transfItems(const matrixC3x3<double>& matrix) const;
  // scale on every shape, in order; nothing for a factor of exactly 0.
  void scaleItems(double factor) const;
  // The name the 3D classes use for scaleItems.
  void forEachWithValue(double factor) const { scaleItems(factor); }
  // min and max start at (1e10, 1e10) and (-1e10, -1e10); the extent of every child with a
  // registered class is folded in. 1 when at least one child gave an extent.
  int32_t getBoundingBox(vectorC2d<double>& min, vectorC2d<double>& max) const;
  // Whether collectFromNamed with mode and names selects any child for conversion.
  bool selectsAny(int32_t mode, const pageMemC<mzComStringC>& names) const;
  // Into target's element, in the list's order: the selected shapes converted (collectInto) and
  // copies of the others. mode 0 selects the shapes whose element name is in names, mode 1 those
  // whose name is not (case-sensitive); any other mode selects none. Answers the number of
  // elements the conversions made.
  int32_t collectFromNamed(int32_t mode, const pageMemC<mzComStringC>& names, double step, double tolerance,
                           const metaObjectVirtualDataBaseC& target) const;
};

// Moves every shape of the list by the point: transfItems with the identity whose third row holds
// the point's x and y.
void shapesTranslate(const mBaseShapes2dC& shapes, const vectorC2d<double>& by);
