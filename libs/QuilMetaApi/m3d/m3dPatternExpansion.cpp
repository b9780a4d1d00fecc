// The expansion of feature patterns into plain items: numbered copies of the base feature (a
// drilling, or a body with its sketch, the sketch's cosmetic sketch and, off the pattern's plane,
// a new plane), generated under the scratch nodes of a working set and then moved into the part.
#include "QuilMetaApi/m3d/m3dPatternExpansion.h"

#include <cmath>
#include <vector>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/math/geom2d.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec3 = vectorC3d<double>;
using vec2 = vectorC2d<double>;

mzComStringC text(const char* chars) { return mzComStringC(chars); }

mzComStringC nameOf(metaTreePtrT node) {
  return m3dGeomOpBaseC(node, false).getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
}

// A parentless deep copy of the node with its subtree; null for null.
metaTreePtrT deepCopy(metaTreePtrT node) { return node ? metaObjectC(node, false).dup(1, 1) : nullptr; }

// Unlinks an item from its list and releases it with its subtree. The unlink pass of the store's
// custom hooks is left out: it walks the whole tree on every removal (so resolving n patterns of a
// part would cost n passes over the part), and a reference to a released node resolves to none in
// any case, since the store's handles carry a generation.
void releaseItem(metaTreePtrT item) { metaops::release(metaops::unlink(item)); }

// A new element of no name, linked into no tree, for the scratch lists of a working set.
metaTreePtrT newScratchNode() { return metaObjectC::create(mzComStringC(), false).getThis(); }

// Links node as the last child of parent; a node the store refuses is released.
void appendChild(const metaObjectVirtualDataBaseC& parent, metaTreePtrT node) {
  if (node && !parent.insertAttr(nullptr, nullptr, node, 0)) metaops::release(node);
}

// A copy of node alone as the last child of parent; a view on it.
metaTreePtrT appendCopy(const metaObjectVirtualDataBaseC& parent, metaTreePtrT node) {
  return node ? parent.insertAttr(nullptr, nullptr, node, 1) : nullptr;
}

mzComStringC quoted(const mzComStringC& name) { return text("\"") + name + text("\""); }

matrix4 translation(const vec3& offset) {
  matrix4 t = matrix4::identity();
  t.setTranslation(offset);
  return t;
}

bool isZero(const vec2& v) { return !(v.length() > 0); }

// The points of the pattern sketch in document order; a point that does not hold two numbers reads
// as (0, 0).
std::vector<vec2> patternPoints(const m3dFeatPatternC& pattern) {
  std::vector<vec2> points;
  const m3dFeatPatternSketchPointsC list = pattern.getPatternSketch().getSketchPoints();
  for (metaTreePtrT point = metaops::firstChild(list.getThis()); point; point = metaops::nextSibling(point)) {
    points.push_back(metaObjPoint2dC(point, false).get(metaObjectVirtualDataBaseC::ATTRVALUEREF));
  }
  return points;
}

// Drillings are copied and moved; the rotation centre is not used.
void expandDrilling(const m3dFeatPatternC& pattern, const m3dFeatDrillingC& drilling,
                    patternExpansionSetC& set) {
  const vec3 start = drilling.getStartPoint();
  const vec3 direction = drilling.getDirection();
  const vec3 orientation = drilling.getOrientation();
  matrix4 frame;
  frame.setFrame(start, orientation, direction.cross(orientation));
  const matrix4 frameInverse = frame.invertRigid();
  const matrix4 sketchFrame = pattern.getPatternSketch().getPlaneMatrix();

  const mzComStringC prefix = set.name + text("_");
  const mzComStringC drillingPrefix =
      prefix + drilling.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF) + text("_");
  // The history is read without creating it, so that collecting leaves the model as it is.
  const m3dFeatDrillingHistoryC history(drilling.findAttr(m3dFeatDrillingHistoryC::getClassKey()), false);
  const mzComStringC sketchPrefix = prefix + nameOf(history.getItemNode(0)) + text("_");
  const mzComStringC cutPrefix = prefix + nameOf(history.getItemNode(1)) + text("_");

  const vec3 base = pattern.getBaseFeature().getPoint3d().get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  const matrix4 toStart = translation(start - base);
  int32_t n = 0;
  for (const vec2& point : patternPoints(pattern)) {
    const mzComStringC number = mzComStringC::number(++n);
    const vec3 place = Matrix4X4C::transformPoint(sketchFrame, point);
    matrix4 placed = frame;
    placed.setTranslation(place);
    // Into the drilling's frame first, out of the frame placed at the point, then by start - base:
    // the translation by place - base.
    const matrix4 move = matrix4::applyThen(matrix4::applyThen(frameInverse, placed), toStart);

    const m3dFeatDrillingC copy(deepCopy(drilling.getThis()), false);
    if (!copy.isValidObj()) continue;
    copy.setName(drillingPrefix + number);
    const m3dFeatDrillingHistoryC copyHistory = copy.getHistory();
    const m3dSketchC sketch(copyHistory.getItemNode(0), false);
    const m3dFeatCutC cut(copyHistory.getItemNode(1), false);
    if (sketch.isValidObj()) sketch.setName(sketchPrefix + number);
    if (cut.isValidObj()) {
      cut.setName(cutPrefix + number);
      cut.setUsed(sketch.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF));
    }
    (void)copy.transform(move);
    appendChild(set.features, copy.getThis());
  }
}

// The plane a body copy's sketch lies on when the base sketch is off the pattern sketch's plane:
// an offset of the base sketch's named plane, else (a face, or a named plane that is no item of
// the part) an absolute plane moved from the base sketch's frame along its normal.
metaTreePtrT offsetPlane(const m3dPartC& part, const m3dSketchOnC& placement, const mzComStringC& name,
                         const matrix4& baseFrame, bool flip, double distance) {
  if (placement.isOnPlane()) {
    const m3dPlaneC reference =
        metaDynCast<m3dPlaneC>(part.getItems().findFeatureByName(placement.getPlaneName()));
    if (reference.isValidObj()) {
      return m3dOffsetPlaneC::create(reference, name, flip, distance, false).getThis();
    }
  }
  matrix4 frame = baseFrame;
  frame.setTranslation(frame.getRow(3) + frame.getRow(2).scaled(flip ? -distance : distance));
  return m3dAbsPlaneC::create(name, frame, false).getThis();
}

// Places a copy of the placement source at the end of sketch; with a plane name, on that plane.
void placeCopy(const m3dSketchBaseC& sketch, const m3dSketchOnC& source, const mzComStringC* planeName) {
  (void)sketch.delAttr(m3dSketchOnC::getClassKey());
  const m3dSketchOnC placed(appendCopy(sketch, source.getThis()), false);
  if (planeName) placed.setPlaneName(*planeName);
}

// Bodies are copied with their sketch (and its cosmetic sketch), turned about the point for a
// circular pattern.
void expandBodies(const m3dFeatPatternC& pattern, const m3dPartC& part, const m3dFeatBodyC& body,
                  patternExpansionSetC& set) {
  const m3dFeatPatternSketchC patternSketch = pattern.getPatternSketch();
  if (!body.isValidObj()) {
    mzLogMessage(text("FEATPATTERN ") + quoted(set.name) + text(" makes no copies: its base feature ") +
                 quoted(pattern.getBaseFeature().getName()) + text(" is no item of its list"));
    return;
  }
  const m3dSketchC baseSketch = pattern.findBaseSketch();
  if (!m3dSketchC::isValidClass(baseSketch)) {
    // Bodies on a sketch that is not there cannot be built.
    mzLogMessage(text("FEATPATTERN ") + quoted(set.name) + text(" makes no copies: the sketch ") +
                 quoted(body.getUsed()) + text(" of its base feature ") +
                 quoted(body.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)) + text(" is no SKETCH item"));
    return;
  }
  const bool coplanar = pattern.isBaseSketchCoplanar();
  const matrix4 baseFrame = baseSketch.getPlaneMatrix();
  const matrix4 baseInverse = baseFrame.invertRigid();
  const matrix4 patternFrame = patternSketch.getPlaneMatrix();
  const matrix4 patternInverse = patternFrame.invertRigid();
  const vec3 baseNormal = baseFrame.getRow(2);
  const vec3 baseOrigin = baseFrame.getRow(3);
  const vec3 base = pattern.getBaseFeature().getPoint3d().get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  const m3dCosSketchC cosmetic = part.getCosmeticDraws().findCosSketch(
      baseSketch.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF) + text("_COSMETIC"));

  const bool circular = patternSketch.hasRotCenterPoint();
  vec2 centre;
  vec2 reference;
  if (circular) {
    centre = patternSketch.getRotCenterPoint().get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
    const vec3 projected = projectPointOnPlane(base, patternFrame.getRow(3), patternFrame.getRow(2));
    const vec3 local = patternInverse.transformPoint(projected);
    reference = vec2(local.x, local.y) - centre;
  }
  // Turning about a normal of length 0 has no result.
  const bool turns = circular && baseNormal.length() > 0;

  const mzComStringC bodyName = body.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  int32_t n = 0;
  for (const vec2& point : patternPoints(pattern)) {
    const mzComStringC number = mzComStringC::number(++n);
    const vec3 place = Matrix4X4C::transformPoint(patternFrame, point);
    const m3dSketchC sketch(deepCopy(baseSketch.getThis()), false);
    const m3dCosSketchC cosSketch(deepCopy(cosmetic.getThis()), false);

    if (coplanar) {
      const m3dSketchOnC placement = patternSketch.getSketchOn();
      placeCopy(sketch, placement, nullptr);
      if (cosSketch.isValidObj()) placeCopy(cosSketch, placement, nullptr);
    } else {
      const mzComStringC planeName = set.name + text(" Plane ") + number;
      const double along = (place - base).dot(baseNormal);
      const bool flip = along < 0;
      appendChild(set.planes,
                  offsetPlane(part, baseSketch.getSketchOn(), planeName, baseFrame, flip, std::fabs(along)));
      placeCopy(sketch, baseSketch.getSketchOn(), &planeName);
      if (cosSketch.isValidObj()) placeCopy(cosSketch, cosmetic.getSketchOn(), &planeName);
    }

    // The base sketch's frame moved so that the base point would lie on the pattern point.
    matrix4 placedFrame = baseFrame;
    placedFrame.setTranslation(place - (base - baseOrigin));
    if (turns) {
      const vec2 toPoint = point - centre;
      const double angle = isZero(reference) || isZero(toPoint) ? 0.0 : angleBetween2d(reference, toPoint);
      matrix4 rotation;
      rotation.setRotation(baseNormal, angle);
      // The frame, then the point moved to the origin, turned about the normal, moved back.
      placedFrame = matrix4::applyThen(
          matrix4::applyThen(matrix4::applyThen(placedFrame, translation(vec3() - place)), rotation),
          translation(place));
    }
    // Out of the base sketch's frame, into the placed one.
    const matrix4 move = matrix4::applyThen(baseInverse, placedFrame);

    (void)sketch.transform(move);
    if (cosSketch.isValidObj()) (void)cosSketch.transform(move);
    const mzComStringC sketchName = set.name + text("_SKETCH_") + number;
    sketch.setName(sketchName);
    if (cosSketch.isValidObj()) cosSketch.setName(sketchName + text("_COSMETIC"));

    const m3dFeatGenC copy(deepCopy(body.getThis()), false);
    if (copy.isValidObj()) {
      (void)m3dGeomOpBaseC(copy.getThis(), false).transform(move);
      copy.setName(bodyName + text("_") + number);
      copy.setUsed(sketchName);
    }
    appendChild(set.sketches, sketch.getThis());
    appendChild(set.features, copy.getThis());
    appendChild(set.cosmeticSketches, cosSketch.getThis());
  }
}

// Moves the children of scratch (those named key; every child for an empty key) into items, each
// after anchor or at the end; adds their names to moved in the order they were moved.
void moveInto(metaTreePtrT scratch, const mzComStringC& key, const m3dPartItemsC& items, metaTreePtrT anchor,
              std::vector<mzComStringC>& moved) {
  metaTreePtrT child = metaops::firstChild(scratch);
  while (child) {
    const metaTreePtrT next = metaops::nextSibling(child);
    if (key.isEmpty() || metaObjectC(child, false).getNodeClassKey() == key) {
      moved.push_back(nameOf(child));
      (void)metaops::unlink(child);
      if (!items.insertFeature(child, nullptr, anchor).isValidObj()) metaops::release(child);
    }
    child = next;
  }
}

}  // namespace

// The working set -----------------------------------------------------------------------------------

patternExpansionSetC::patternExpansionSetC(const mzComStringC& patternName)
    : name(patternName),
      planes(newScratchNode(), true),
      sketches(newScratchNode(), true),
      features(newScratchNode(), true),
      cosmeticSketches(newScratchNode(), true) {}

void patternExpansionSetC::clear() {
  (void)planes.removeAttrsOfClass(m3dPlaneC::getClassKey());
  (void)sketches.removeAttrsOfClass(m3dSketchC::getClassKey());
  features.clearAttrs();
}

void patternExpansionSetC::insertIntoItems(const m3dPartItemsC& items, metaTreePtrT anchor) {
  if (!items.isValidObj()) return;
  std::vector<mzComStringC> moved;
  moveInto(features.getThis(), mzComStringC(), items, anchor, moved);
  moveInto(sketches.getThis(), m3dSketchC::getClassKey(), items, anchor, moved);
  moveInto(planes.getThis(), m3dPlaneC::getClassKey(), items, anchor, moved);
  const metaTreePtrT owner = items.getParent();
  if (!owner || moved.empty()) return;
  // The items stand after the anchor in the reverse order of their moves.
  pageMemC<mzComStringC, 8> names;
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    if (!names.add(*it)) return;
  }
  (void)m3dPartC(owner, false).getDetailLevel().replaceExcludedFeature(name, names);
}

void patternExpansionSetC::appendCosmeticSketches(const metaObjectVirtualDataBaseC& cosdraw) {
  if (!cosdraw.isValidObj()) return;
  const mzComStringC key = m3dCosSketchC::getClassKey();
  metaTreePtrT child = metaops::firstChild(cosmeticSketches.getThis());
  while (child) {
    const metaTreePtrT next = metaops::nextSibling(child);
    if (metaObjectC(child, false).getNodeClassKey() == key) {
      (void)metaops::unlink(child);
      appendChild(cosdraw, child);
    }
    child = next;
  }
}

// Patterns ----------------------------------------------------------------------------------------

int32_t m3dFeatPatternC::expand(const m3dPartC& part, patternExpansionSetC& set) const {
  set.clear();
  const m3dFeatBodyC base = findBaseFeature();
  if (const m3dFeatDrillingC drilling = metaDynCast<m3dFeatDrillingC>(base); drilling.isValidObj()) {
    expandDrilling(*this, drilling, set);
  } else {
    expandBodies(*this, part, base, set);
  }
  return 1;
}

int32_t m3dFeatPatternC::resolve() const {
  const m3dPartC part = metaDynCast<m3dPartC>(getPartItems().getParent());
  if (!part.isValidObj()) return 0;
  patternExpansionSetC set(getName(ATTRVALUEREF));
  (void)expand(part, set);
  set.insertIntoItems(part.getItems(), getThis());
  set.appendCosmeticSketches(part.getCosmeticDraws());
  releaseItem(getThis());
  return 1;
}

void m3dPartItemsC::resolvePatterns() const {
  if (!isValidObj()) return;
  const mzComStringC patternKey = m3dFeatPatternC::getClassKey();
  metaTreePtrT item = metaops::lastSibling(metaops::firstChild(getThis()));
  while (item) {
    // Taken first: a resolve replaces the pattern by items at its place.
    const metaTreePtrT previous = metaops::prevSibling(item);
    const m3dFeatGenC feature(item, false);
    if (feature.getNodeClassKey() == patternKey) (void)feature.resolve();
    item = previous;
  }
}

int32_t resolveDocumentPatterns(const m3dDocumentC& document) {
  int32_t resolved = 0;
  const mzComStringC patternKey = m3dFeatPatternC::getClassKey();
  const m3dNodeListT parts = document.collectParts();
  for (uint32_t k = 0; k < parts.count(); ++k) {
    metaTreePtrT item = metaops::firstChild(m3dPartC(parts[k], false).getItems().getThis());
    while (item) {
      // Taken first: the resolve puts copies after the pattern and removes it.
      const metaTreePtrT next = metaops::nextSibling(item);
      const m3dFeatPatternC pattern(item, false);
      if (pattern.getNodeClassKey() == patternKey && pattern.resolve() != 0) ++resolved;
      item = next;
    }
  }
  return resolved;
}
