/*
 * Steps round lists of 2D shapes, finds the shortest one and cleans up closed loops by editing
 * their nodes in place. The searches treat a list as a ring in which the last shape is followed by
 * the first. Short shapes go in a fixed order: search, join the neighbours, delete, and again
 * until the shortest one left is longer than the tolerance. A copy taken beforehand puts the loop
 * back when too little of it would remain. Views made with false borrow their nodes, so none may
 * be used once its node is deleted.
 */
#include "QuilMetaApi/m3d/m3dShape.h"

#include "QuilMetaApi/math/geom2d.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

using vec2 = vectorC2d<double>;

bool isLine(metaTreePtrT node) { return m3dLineC::isValidClass(node) != 0; }
bool isArc(metaTreePtrT node) { return m3dArcC::isValidClass(node) != 0; }

vec2 directionOf(const m3dLineC& line) { return line.getSecondPoint() - line.getFirstPoint(); }

// Closes the gap a deleted shape leaves between previous and next.
void joinNeighbours(metaTreePtrT previous, metaTreePtrT next) {
  // Pairs with a shape that is neither line nor arc, such as a circle, match no branch and stay as
  // they are.
  if (isLine(previous) && isLine(next)) {
    const m3dLineC p(previous, false);
    const m3dLineC n(next, false);
    const vec2 pEnd = p.getSecondPoint();
    const vec2 nStart = n.getFirstPoint();
    vec2 meet;
    // With p ending at (10, 0) along x and n rising from (10.1, 0.1), the lines cross at (10.1,
    // 0). That is 0.1 from p's end against a gap of 0.141, so both take the crossing. A crossing
    // farther off would stretch p too much, so only p's end moves, onto n's start.
    if (intersectLines2d(p.getFirstPoint(), pEnd, nStart, n.getSecondPoint(), meet) &&
        (meet - pEnd).length() < (pEnd - nStart).length()) {
      (void)p.setEndPoints(p.getFirstPoint(), meet);
      (void)n.setEndPoints(meet, n.getSecondPoint());
    } else {
      (void)p.setEndPoints(p.getFirstPoint(), nStart);
    }
  } else if (isLine(previous) && isArc(next)) {
    // In both mixed cases the arc gives way, so the line keeps its direction.
    const m3dArcC n(next, false);
    (void)n.setEndPoints(m3dLineC(previous, false).getSecondPoint(), n.getThirdPoint());
  } else if (isArc(previous) && isLine(next)) {
    const m3dArcC p(previous, false);
    (void)p.setEndPoints(p.getFirstPoint(), m3dLineC(next, false).getFirstPoint());
  } else if (isArc(previous) && isArc(next)) {
    const m3dArcC p(previous, false);
    (void)p.setEndPoints(p.getFirstPoint(), m3dArcC(next, false).getFirstPoint());
  }
}

}  // namespace

m3dShapesC m3dShapeBaseC::getParentShapes() const { return m3dShapesC(getParent(), false); }

m3dLineC m3dLineC::create(const vectorC2d<double>& start, const vectorC2d<double>& end, bool owns) {
  const m3dLineC line(metaObjectC::create(getClassKey(), false).getThis(), owns);
  (void)line.setEndPoints(start, end);
  return line;
}

m3dShapeBaseC m3dShapesC::getNextShape(const metaObjectVirtualDataBaseC& shape) const {
  const int32_t count = countItems();
  const int32_t index = indexOfItem(shape.getThis());
  // In a list of 4, index 3 steps to 4, which is not below the count, and wraps to 0.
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

int32_t m3dLoopsC::getItemCount() const {
  int32_t count = 0;
  for (int32_t k = 0; k < getLoopCount(); ++k) count += getLoop(k).countItems();
  return count;
}

void m3dLoopC::mergeCollinearLines() const {
  if (countItems() < 2) return;
  metaTreePtrT previous = nullptr;
  vec2 previousDirection;
  bool wrapped = false;
  for (metaTreePtrT node = metaops::firstChild(getThis()); node;) {
    if (!isLine(node)) {
      previous = nullptr;
    } else if (node != previous) {
      const m3dLineC line(node, false);
      if (previous && directionOf(line).isParallel(previousDirection)) {
        // The earlier line is the one deleted, so node stays linked and the walk can go on from
        // it. (0, 0)-(5, 0) followed by (5, 0)-(10, 0) leaves (0, 0)-(10, 0).
        const m3dLineC before(previous, false);
        (void)line.setEndPoints(before.getFirstPoint(), line.getSecondPoint());
        (void)delItem(indexOfItem(previous));
      }
      previous = node;
      // Read after the merge, so the next line is compared with the merged one.
      previousDirection = directionOf(line);
    }
    if (wrapped) break;
    node = metaops::nextSibling(node);
    if (!node) {
      // Looked up anew, because the line that was first may have been merged away.
      node = metaops::firstChild(getThis());
      wrapped = true;
    }
  }
}

int32_t m3dLoopC::removeShortSegments(double tolerance) const {
  if (countItems() < 3) return 0;
  const metaObjectC backup(dup(1, 1), true);
  int32_t count = 0;
  bool degenerate = false;
  for (;;) {
    // A fresh view each round: with no shape shorter than 1e8 the search leaves it without node,
    // which ends the walk even for a tolerance of 1e8 or more.
    m3dShapeBaseC shortest;
    // The search must stand on the left: it fills shortest before isValidObj looks at it.
    if (getShortestShape(shortest) > tolerance || !shortest.isValidObj()) break;
    ++count;
    // Both neighbours are found through the index of shortest, so they are fetched before it is
    // deleted.
    const metaTreePtrT previous = getPreviousShape(shortest).getThis();
    const metaTreePtrT next = getNextShape(shortest).getThis();
    // The same shape on both sides means that at most two are left, and no closed run can come of
    // them.
    if (previous == next) {
      degenerate = true;
      break;
    }
    joinNeighbours(previous, next);
    (void)delItem(indexOfItem(shortest.getThis()));
  }
  if (degenerate || countItems() <= 2) {
    replaceAttrs(backup.getThis(), 0);
    return -1;
  }
  return count;
}

m3dArcC createArc3Points(const vec2& start, const vec2& middle, const vec2& end, int32_t owns) {
  const m3dArcC arc(mBaseArc2dC::create(0).getThis(), owns != 0);
  arc.getPoint0Obj().set(start);
  arc.getPoint1Obj().set(middle);
  arc.getPoint2Obj().set(end);
  return arc;
}
