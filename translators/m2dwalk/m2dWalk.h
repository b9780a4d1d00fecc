// The pieces the 2D drawing export plug-ins share over the tree reader. A handler gets the
// element's first child from the reader, so the element is that child's parent; the drawing
// handler hands each figure of a drawing back to the reader, and a plug-in's figure handler
// reduces the figure's items, moves them to the insert point and writes or draws them.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/math/matrixC3x3.h"
#include "QuilMetaApi/metaObjEnum.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"

// A handler of the elements of one name.
class m2dHandlerC : public metaComC {
 public:
  explicit m2dHandlerC(const mzComStringC& name) : metaComC(name) {}
  // The element whose content the reader handed over; null for an empty element.
  static metaTreePtrT elementOf(metaTreePtrT content);
};

// "DRAWING": every figure of the drawing's item list, in list order, through the reader
// (exeNode with the caller's data, not forced).
class m2dDrawingHandlerC : public m2dHandlerC {
 public:
  m2dDrawingHandlerC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// The reader of one run of a plug-in: it carries what the handlers write to (borrowed; it
// outlives the reader).
template <class Target>
class m2dTargetReaderT : public metaReaderC {
 public:
  explicit m2dTargetReaderT(Target& target) : target_(target) {}
  Target& target() const { return target_; }
  // The target of the reader that called a handler; std::logic_error naming the handler when
  // that reader is of another kind.
  static Target& of(metaReaderC& reader, const char* handler) {
    auto* own = dynamic_cast<m2dTargetReaderT*>(&reader);
    if (!own) throw std::logic_error(std::string(handler) + " runs only on its own exporter's reader");
    return own->target();
  }

 private:
  Target& target_;
};

// The element names of an acceptShapes call, in the given order.
m2dNameListT m2dNameList(std::initializer_list<mzComStringC> keys);

// The insert point's rotation (degrees) about the origin, then its move to the point.
matrixC3x3<double> insertPointTransform(const m2dInsertPointC& insert);

// The box of the document as drawn: every figure's items turned and moved by its insert point,
// measured on a copy (the document is not changed). A drawing measures each child of its item
// list as a figure, a figure itself; any other document answers its own getExtents. Answers 0
// (corners crossed at 1e10 / -1e10 for a figure or drawing) when nothing was measured.
int32_t placedExtents(const m2dDocumentC& document, vectorC2d<double>& min, vectorC2d<double>& max);

// The figure of a handler's content made ready for output: its items reduced to the kinds
// (acceptShapes in mode 1) and moved to the insert point in place. A view without node for an
// empty element.
m2dFigureC placedFigure(metaTreePtrT content, const m2dNameListT& kinds);

// Calls visit with every child of the view's element, in order.
template <class Visit>
void forEachChild(const metaObjectVirtualDataBaseC& view, Visit&& visit) {
  metaObjEnumC child = view.getAttrEnum();
  if (!child.isValid()) return;
  do {
    visit(child.getCurrent());
  } while (child.next());
}
