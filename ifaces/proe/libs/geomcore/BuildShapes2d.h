// The walk over a neutral 2D item list that the section builder and the detail symbol build
// share: shape attributes, lines, arcs and circles are handed to the visitor as they are; every
// other shape is approximated into a temporary list named "TMPLST" (collectInto with the step
// 0.1 and the tolerance 0.01) and that list is walked the same way. The list's count is read
// again after every item.
#pragma once

#include "QuilMetaApi/m2d/m2dShape.h"
#include "QuilMetaApi/mbase/mBaseShapes2d.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaView.h"

template <class Visitor>
void walkShapes2d(const metaObjectVirtualDataBaseC& list, Visitor&& visit) {
  const mBaseShapes2dC items(list.getThis(), false);
  for (int32_t index = 0; index < items.countItems(); ++index) {
    const metaTreePtrT node = items.getItemNode(index);
    if (metaIsElement(node, m2dShapeAttrC::classKey) || metaIsElement(node, m2dLineC::classKey) ||
        metaIsElement(node, mBaseArc2dC::classKey) || metaIsElement(node, mBaseCircle2dC::classKey)) {
      visit(node);
      continue;
    }
    const metaObjectC approximation = metaObjectC::create(mzComStringC("TMPLST"), true);
    (void)mBaseShape2dC(node, false).collectInto(0.1, 0.01, approximation);
    walkShapes2d(approximation, visit);
  }
}
