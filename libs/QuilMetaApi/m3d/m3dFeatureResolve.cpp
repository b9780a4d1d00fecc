// The rewrites of feature items that some CAD systems cannot build as they stand: bodies to both
// sides of their sketch, sweeps through more than two sections, and mirror features. They work on
// the part's "ITEMS" list in place: nodes are duplicated, inserted, renamed and changed.
#include <cmath>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeatSweep.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec3 = vectorC3d<double>;
using stateE = metaObjectVirtualDataBaseC::attrStateE;

const char* const kCopySuffix = "_CPY";

mzComStringC nameOf(const m3dGeomOpBaseC& item) {
  return item.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
}

// An unlinked copy of the item's node with its subtree.
metaTreePtrT duplicate(const metaObjectVirtualDataBaseC& item) {
  return metaObjectC(item.getThis(), false).dup(1, 1);
}

// Links copy into items before `before`, else after `after`, else at the end; a copy the store
// refuses to link is released. A view on it (without node after a refusal).
m3dFeatGenC place(const m3dFeatureBaseCollectionC& items, metaTreePtrT copy, metaTreePtrT before,
                  metaTreePtrT after) {
  const m3dFeatGenC placed = items.insertFeature(copy, before, after);
  if (!placed.isValidObj()) metaops::release(copy);
  return placed;
}

// "TYP" read only when present, so items that are no bodies keep their elements.
bool hasType(const m3dFeatGenC& item, const char* kind) {
  return item.hasAttr(mzComStringC("TYP")) && item.getType() == mzComStringC(kind);
}

// An extrusion's draft angle is present and not 0. An element without content holds no angle; one
// holding something that is not a number counts as a draft, as NaN does.
bool hasDraftAngle(const m3dFeatGenC& body) {
  if (!body.isExtrude()) return false;
  const metaTreePtrT element = body.findAttr(mzComStringC("EXTDFTANGLE"));
  if (!element || !metaops::firstChild(element)) return false;
  stateE state = stateE::attrNotFound;
  const double angle = body.getExtrudeDraftAngle(state);
  return state != stateE::attrFound || angle != 0;
}

matrix4 translation(const vec3& offset) {
  matrix4 t = matrix4::identity();
  t.setTranslation(offset);
  return t;
}

// The drafted body becomes two one-sided bodies, each on its own sketch.
bool splitDraftedBody(const m3dFeatGenC& body, const m3dPartItemsC& items, const m3dSketchC& sketch) {
  const m3dFeatGenC sketchCopy = place(items, duplicate(sketch), nullptr, sketch.getThis());
  if (!sketchCopy.isValidObj()) return false;
  const m3dFeatGenC bodyCopy = place(items, duplicate(body), nullptr, body.getThis());
  if (!bodyCopy.isValidObj()) return false;
  sketchCopy.setName(nameOf(sketch) + mzComStringC(kCopySuffix));
  bodyCopy.setName(nameOf(body) + mzComStringC(kCopySuffix));
  bodyCopy.setUsed(nameOf(sketchCopy));
  // setKind keeps the value: the extent on each side.
  body.setParamKind(0);
  bodyCopy.setParamKind(1);
  const m3dFeatPatternC pattern = body.findPatternOf();
  if (pattern.isValidObj()) {
    const m3dFeatPatternC patternCopy(place(items, duplicate(pattern), nullptr, pattern.getThis()).getThis(),
                                      false);
    if (patternCopy.isValidObj()) {
      patternCopy.setName(nameOf(pattern) + mzComStringC(kCopySuffix));
      patternCopy.getBaseFeature().setName(nameOf(bodyCopy));
    }
  }
  return true;
}

// The sketch frame moves to where the body starts, and the body covers both sides from there.
bool moveToOneSide(const m3dFeatGenC& body, const m3dPartItemsC& items, const m3dSketchC& sketch,
                   bool revolution) {
  matrix4 frame = sketch.getPlaneMatrix();
  const double value = body.getParamField().getVector().x;
  if (revolution) {
    vec3 start;
    vec3 end;
    if (!sketch.getLineEndPoints3d(start, end)) return false;
    const double length = (end - start).length();
    // Without an axis the rotation would be NaN.
    if (!(length > 0) || !std::isfinite(length)) return false;
    matrix4 rotation;
    rotation.setRotation(end - start, value);
    // The frame, then the axis moved to the origin, turned, and moved back.
    frame = matrix4::applyThen(
        matrix4::applyThen(matrix4::applyThen(frame, translation(vec3() - start)), rotation),
        translation(start));
  } else {
    frame.setTranslation(frame.getTranslation() - frame.getRow(2) * value);
  }
  body.setParamKind(0);
  body.setParamValue(2 * value);
  if (revolution) body.setParamKind(1);

  const mzComStringC planeName = nameOf(sketch) + mzComStringC(kCopySuffix);
  const m3dAbsPlaneC plane = m3dAbsPlaneC::create(planeName, frame, false);
  if (!place(items, plane.getThis(), sketch.getThis(), nullptr).isValidObj()) return false;
  sketch.setPlaneMatrix(frame);
  (void)sketch.removeAttrsOfClass(m3dSketchOnC::getClassKey());
  sketch.getSketchOn().setPlaneName(planeName);
  return true;
}

}  // namespace

// Bodies to both sides -----------------------------------------------------------------------------

bool m3dFeatGenC::resolveSymmetricBody() const {
  if (!isValidObj() || getParamAxisKind() != 2) return false;
  const m3dPartItemsC items = getPartItems();
  if (!m3dPartItemsC::isValidClass(items)) return false;
  const bool extrusion = isExtrude();
  if (!extrusion && !isRotate()) return false;
  const m3dSketchC sketch = getUsedSketch(items);
  if (!m3dSketchC::isValidClass(sketch)) return false;
  if (extrusion && hasDraftAngle(*this)) return splitDraftedBody(*this, items, sketch);
  return moveToOneSide(*this, items, sketch, !extrusion);
}

bool m3dPartItemsC::resolveBodies(int32_t flags) const {
  bool changed = false;
  metaTreePtrT item = isValidObj() ? metaops::firstChild(getThis()) : nullptr;
  while (item) {
    const m3dFeatBodyC body(item, false);
    const bool extrusion = hasType(body, "EXTRUDE");
    const bool revolution = !extrusion && hasType(body, "ROTATE");
    const bool selected = (extrusion || revolution) &&
                          ((flags & 1) || (extrusion && (flags & 4)) || (revolution && (flags & 8)) ||
                           (extrusion && (flags & 2) && hasDraftAngle(body)));
    // Items inserted behind the body are one-sided bodies or no bodies: meeting them changes nothing.
    if (selected && body.resolveSymmetricBody()) changed = true;
    item = metaops::nextSibling(item);
  }
  return changed;
}

// Sweeps -------------------------------------------------------------------------------------------

bool m3dFeatSweepC::resolveSweep() const {
  const m3dFeatureBaseCollectionC list(getParent(), false);
  if (!isValidObj() || !list.isValidObj()) return false;
  const m3dFeatSweepSketchListC sections = getSweepSketchList();
  const m3dNameListT names = sections.getItems();
  const uint32_t n = names.count();
  if (n <= 2) return false;
  // Sections i and i + 1; empty when memory runs out.
  const auto pairOf = [&](uint32_t i) {
    m3dNameListT pair;
    if (!pair.add(names[i]) || !pair.add(names[i + 1])) pair.clear();
    return pair;
  };
  const m3dNameListT first = pairOf(0);
  if (first.isEmpty()) return false;
  sections.setItems(first);
  metaTreePtrT last = getThis();
  for (uint32_t i = 1; i + 1 < n; ++i) {
    const m3dNameListT pair = pairOf(i);
    if (pair.isEmpty()) break;
    const m3dFeatSweepC copy(place(list, duplicate(*this), nullptr, last).getThis(), false);
    if (!copy.isValidObj()) break;
    copy.getSweepSketchList().setItems(pair);
    last = copy.getThis();
  }
  return true;
}

bool m3dPartItemsC::resolveSweeps() const {
  bool changed = false;
  metaTreePtrT item = isValidObj() ? metaops::lastSibling(metaops::firstChild(getThis())) : nullptr;
  const mzComStringC sweepKey = m3dFeatSweepC::getClassKey();
  while (item) {
    // Copies go behind the sweep, so the walk backwards does not meet them.
    const metaTreePtrT previous = metaops::prevSibling(item);
    const m3dFeatSweepC sweep(item, false);
    if (sweep.getNodeClassKey() == sweepKey && sweep.resolveSweep()) changed = true;
    item = previous;
  }
  return changed;
}

// Mirrors ------------------------------------------------------------------------------------------

namespace {

// What one base feature of a mirror is copied from: the body, its sketch and the plane that
// sketch lies on (null when it lies on none).
struct mirrorSourceS {
  metaTreePtrT body = nullptr;
  metaTreePtrT sketch = nullptr;
  metaTreePtrT plane = nullptr;
};

// Every base feature with its sketch and plane; false at the first that is missing.
bool collectMirrorSources(const m3dFeatGenC& mirror, const m3dPartItemsC& items,
                          pageMemC<mirrorSourceS, 8>& sources) {
  const m3dFeatMirrorBaseFeatsC bases = mirror.getMirrorBaseFeats();
  for (int32_t k = 0; k < bases.getBaseFeatCount(); ++k) {
    mirrorSourceS source;
    const m3dFeatBodyC body(items.findFeatureByName(bases.getBaseFeat(k).getName()).getThis(), false);
    if (!body.isValidObj()) return false;
    const m3dSketchC sketch = body.getUsedSketch(items);
    if (!m3dSketchC::isValidClass(sketch)) return false;
    const m3dSketchOnC placement(sketch.findAttr(m3dSketchOnC::getClassKey()), false);
    if (placement.isValidObj() && placement.isOnPlane()) {
      const m3dFeatGenC plane = items.findFeatureByName(placement.getPlaneName());
      if (!m3dPlaneC::isValidClass(plane)) return false;
      source.plane = plane.getThis();
    }
    source.body = body.getThis();
    source.sketch = sketch.getThis();
    if (!sources.add(source)) return false;
  }
  return true;
}

// Appends the reflected copies of one base feature.
void appendMirrored(const m3dPartItemsC& items, const mirrorSourceS& source, const matrix4& reflection,
                    const mzComStringC& suffix) {
  const m3dSketchC sketch(source.sketch, false);
  const m3dSketchC sketchCopy(duplicate(sketch), false);
  if (!sketchCopy.isValidObj()) return;
  sketchCopy.setName(nameOf(sketch) + suffix);
  (void)sketchCopy.transform(reflection);
  if (source.plane) {
    const m3dPlaneC plane(source.plane, false);
    const m3dPlaneC planeCopy(items.appendItem(m3dPlaneC::getClassKey()).getThis(), false);
    planeCopy.setPlaneMatrix(plane.getPlaneMatrix());
    (void)planeCopy.transform(reflection);
    planeCopy.setName(nameOf(plane) + suffix);
    (void)sketchCopy.removeAttrsOfClass(m3dSketchOnC::getClassKey());
    sketchCopy.getSketchOn().setPlaneName(nameOf(planeCopy));
  }
  if (!place(items, sketchCopy.getThis(), nullptr, nullptr).isValidObj()) return;

  const m3dFeatGenC body(source.body, false);
  const m3dFeatGenC bodyCopy(duplicate(body), false);
  if (!bodyCopy.isValidObj()) return;
  // The feature transform reaches the annotation sets; the body's own values follow the sketch.
  (void)bodyCopy.m3dFeatGenC::transform(reflection);
  bodyCopy.setName(nameOf(body) + suffix);
  bodyCopy.setUsed(nameOf(sketchCopy));
  (void)place(items, bodyCopy.getThis(), nullptr, nullptr);
}

}  // namespace

int32_t m3dFeatGenC::resolveMirror() const {
  const m3dPartItemsC items = getPartItems();
  if (!items.isValidObj()) return 0;
  const m3dPlaneC mirrorPlane = metaDynCast<m3dPlaneC>(items.findFeatureByName(getMirrorPlaneName()));
  if (!mirrorPlane.isValidObj()) return 0;
  const matrix4 frame = mirrorPlane.getPlaneMatrix();
  const vec3 normal = frame.getRow(2);
  const double length = normal.length();
  if (!(length > 0) || !std::isfinite(length)) return 0;
  // Everything is found before anything changes, so a miss leaves the list as it was.
  pageMemC<mirrorSourceS, 8> sources;
  if (!collectMirrorSources(*this, items, sources)) return 0;

  matrix4 reflection;
  setReflection(reflection, frame.getRow(3), normal * (1 / length));
  const mzComStringC suffix = mzComStringC("_MIOP") + mzComStringC::number(items.countItems());
  for (uint32_t k = 0; k < sources.count(); ++k) appendMirrored(items, sources[k], reflection, suffix);
  metaObjectC self(getThis(), false);
  (void)self.unlink(true);
  return 1;
}
