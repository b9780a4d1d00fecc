/*
 * Reads and changes hatches through views on their child elements, fetched anew on each call.
 * Scaling runs from the list through each hatch to its pattern lines. Index assignment instead
 * walks the tree itself from hatch to loop to reference and writes on the shapes it reaches.
 */
#include "QuilMetaApi/m2d/m2dHatch.h"

#include "QuilMetaApi/m2d/m2dChild.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

// Calls visit with every child of the element child key of node, in order; nothing when node has
// no such child.
template <class Visit>
void forEachChildOf(metaTreePtrT node, const mzComStringC& key, Visit&& visit) {
  const metaTreePtrT list = metaObjectC(node, false).findAttr(key);
  // The next sibling is read only after visit returns, so visit must not unlink or free the child.
  for (metaTreePtrT child = metaops::firstChild(list); child; child = metaops::nextSibling(child))
    visit(child);
}

}  // namespace

m2dShapeBaseC m2dHatchLoopRefListEntryC::getShape() const {
  return m2dShapeBaseC(resolveTarget(true), false);
}

m2dHatchLoopRefListC m2dHatchLoopC::getShapeRefs() const { return m2dChild<m2dHatchLoopRefListC>(*this); }

double m2dHatchC::getDistance(attrStateE& state) const {
  return m2dChild<metaObjDoubleC>(*this, "DISTANCE").get(state);
}

void m2dHatchC::setDistance(double distance) const {
  m2dChild<metaObjDoubleC>(*this, "DISTANCE").set(distance);
}

m2dHatchLoopsC m2dHatchC::getHatchLoops() const { return m2dChild<m2dHatchLoopsC>(*this); }

m2dHatchLinesC m2dHatchC::getHatchLines() const { return m2dChild<m2dHatchLinesC>(*this); }

// The boundary shapes are left out because the figure scales its own shapes; scaling them here too
// would apply factor twice.
void m2dHatchC::scale(double factor) const {
  setDistance(getDistance() * factor);
  const m2dHatchLinesC lines = getHatchLines();
  const int32_t n = lines.countItems();
  for (int32_t i = 0; i < n; ++i) (void)lines.getItem(i).scale(factor);
}

void m2dHatchesC::assignHatchIndices() const {
  int32_t index = 0;
  // The index advances for each child of whatever kind, unlike getItem: after one foreign element
  // the first hatch gets 1 but is still getItem(0).
  for (metaTreePtrT hatch = metaops::firstChild(getThis()); hatch;
       hatch = metaops::nextSibling(hatch), ++index) {
    forEachChildOf(hatch, m2dHatchLoopsC::getClassKey(), [&](metaTreePtrT loop) {
      forEachChildOf(loop, m2dHatchLoopRefListC::getClassKey(), [&](metaTreePtrT entry) {
        const m2dHatchLoopRefListEntryC reference = metaDynCast<m2dHatchLoopRefListEntryC>(entry);
        // Leaves only this visit; the walk goes on with the next entry.
        if (!reference.isValidObj()) return;
        const m2dShapeBaseC shape = reference.getShape();
        if (shape.isValidObj()) m2dHatchShapeC(shape.getThis(), false).setHatchIndex(index);
      });
    });
  }
}

void m2dHatchesC::scale(double factor) const {
  const int32_t n = countItems();
  for (int32_t i = 0; i < n; ++i) getItem(i).scale(factor);
}
