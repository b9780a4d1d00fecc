// The tree-reader handlers of the TSN writer and the reader they run on. The drawing handler (the
// shared one) hands each figure of a drawing to the reader; the figure handler reduces the
// figure's items to the kinds the format knows, moves them to the figure's insert point and writes
// their records, then the figure's exploded dimensions as they are stored. It changes the figure
// items of the input tree in place.
#pragma once

#include "QuilMetaApi/metaObject.h"
#include "m2dwalk/m2dWalk.h"
#include "tsn/tsnText.h"

// The reader of one run: it carries the text the handlers write to.
using tsnReaderC = m2dTargetReaderT<tsnTextC>;

// One record per child of items, in order: a shape attribute, arc, line, circle or text record by
// the child's element name (in this order of tests), any other shape as the segments between its
// successive points (none for fewer than two). The figure handler calls it after the reduction,
// which leaves other shapes only where it cannot convert them.
void writeFigureItems(tsnTextC& text, const metaObjectVirtualDataBaseC& items);

// "FIGURE": the figure's records. Throws std::logic_error on a reader that is no tsnReaderC.
class m2dFigureHandlerC : public m2dHandlerC {
 public:
  m2dFigureHandlerC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};
