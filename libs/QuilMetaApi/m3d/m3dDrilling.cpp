// Drilling features: their elements, scale, transform and inversion, the thread annotation of
// their history, and their resolution back into sketch and body.
#include "QuilMetaApi/m3d/m3dDrilling.h"

#include <cmath>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec3 = vectorC3d<double>;
using stateE = metaObjectVirtualDataBaseC::attrStateE;

// Element names shared by the accessors and the two tables below. A length that is to follow scale
// and transform must stand in kLengths, and a value that changes ends with the hole must stand in
// kEndPairs. CONEANGLE and SINKANGLE are in neither table, so scale, transform and invert leave
// them as they are.
const char* const kDiameter = "DIAMETER";
const char* const kDepth = "DEPTH";
const char* const kCounterboreDiameter = "COUNTERBOREDIAMETER";
const char* const kCounterboreDepth = "COUNTERBOREDEPTH";
const char* const kCountersinkDepth = "COUNTERSINKDEPTH";
const char* const kCountersinkAngle = "COUNTERSINKANGLE";
const char* const kEndCounterboreDiameter = "ENDCOUNTERBOREDIAMETER";
const char* const kEndCounterboreDepth = "ENDCOUNTERBOREDEPTH";
const char* const kEndCountersinkDepth = "ENDCOUNTERSINKDEPTH";
const char* const kEndCountersinkAngle = "ENDCOUNTERSINKANGLE";
const char* const kConeAngle = "CONEANGLE";
const char* const kSinkAngle = "SINKANGLE";

// The lengths that scale and transform multiply, besides the start point.
const char* const kLengths[] = {kDepth,
                                kDiameter,
                                kCounterboreDepth,
                                kCounterboreDiameter,
                                kCountersinkDepth,
                                kEndCountersinkDepth,
                                kEndCounterboreDepth,
                                kEndCounterboreDiameter};

// The values invert exchanges, start with end.
const char* const kEndPairs[][2] = {{kCounterboreDepth, kEndCounterboreDepth},
                                    {kCounterboreDiameter, kEndCounterboreDiameter},
                                    {kCountersinkDepth, kEndCountersinkDepth},
                                    {kCountersinkAngle, kEndCountersinkAngle}};

// Looks the element up by name on each call; getSafeAttr adds a missing one, so even a read
// through this helper can add a node to the drilling.
metaObjDoubleC doubleElement(const m3dFeatDrillingC& drilling, const char* key) {
  return metaObjDoubleC(drilling.getSafeAttr(mzComStringC(key)), false);
}

double readDouble(const m3dFeatDrillingC& drilling, const char* key, stateE& state) {
  return doubleElement(drilling, key).get(state);
}

void writeDouble(const m3dFeatDrillingC& drilling, const char* key, double value) {
  doubleElement(drilling, key).set(value);
}

// Finds the element once and uses it for both the read and the write. An element without a number
// counts as 0, so the product 0 is stored and the element then holds a value.
void multiplyDouble(const m3dFeatDrillingC& drilling, const char* key, double factor) {
  const metaObjDoubleC element = doubleElement(drilling, key);
  element.set(element.getOrZero() * factor);
}

// The direction with length 1; a vector of length 0 (or one that does not measure) stays zero.
vec3 unitOrZero(const vec3& v) {
  const double length = v.length();
  // The negated comparison also catches a length that is not a number, which a plain length <= 0
  // would let through; an infinite length would scale the vector to zeros or to no number. For
  // example, (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
  if (!(length > 0) || !std::isfinite(length)) return vec3();
  return v.scaled(1 / length);
}

// A parentless deep copy of the node with its subtree, sharing nothing with it.
metaTreePtrT deepCopy(metaTreePtrT node) { return node ? metaObjectC(node, false).dup(1, 1) : nullptr; }

// Unlinks an item from its list and releases it with its subtree, without the unlink pass of the
// store's custom hooks (a walk over the whole tree per removal); a reference to a released node
// resolves to none, since the store's handles carry a generation.
void releaseItem(metaTreePtrT item) { metaops::release(metaops::unlink(item)); }

mzComStringC quoted(const mzComStringC& text) { return mzComStringC("\"") + text + mzComStringC("\""); }

}  // namespace

// Elements -----------------------------------------------------------------------------------------

double m3dFeatDrillingC::getDiameter(attrStateE& state) const { return readDouble(*this, kDiameter, state); }
void m3dFeatDrillingC::setDiameter(double value) const { writeDouble(*this, kDiameter, value); }
double m3dFeatDrillingC::getDepth(attrStateE& state) const { return readDouble(*this, kDepth, state); }
void m3dFeatDrillingC::setDepth(double value) const { writeDouble(*this, kDepth, value); }
double m3dFeatDrillingC::getCounterboreDiameter(attrStateE& state) const {
  return readDouble(*this, kCounterboreDiameter, state);
}
void m3dFeatDrillingC::setCounterboreDiameter(double value) const {
  writeDouble(*this, kCounterboreDiameter, value);
}
double m3dFeatDrillingC::getCounterboreDepth(attrStateE& state) const {
  return readDouble(*this, kCounterboreDepth, state);
}
void m3dFeatDrillingC::setCounterboreDepth(double value) const {
  writeDouble(*this, kCounterboreDepth, value);
}
double m3dFeatDrillingC::getCountersinkDepth(attrStateE& state) const {
  return readDouble(*this, kCountersinkDepth, state);
}
void m3dFeatDrillingC::setCountersinkDepth(double value) const {
  writeDouble(*this, kCountersinkDepth, value);
}
double m3dFeatDrillingC::getCountersinkAngle(attrStateE& state) const {
  return readDouble(*this, kCountersinkAngle, state);
}
void m3dFeatDrillingC::setCountersinkAngle(double value) const {
  writeDouble(*this, kCountersinkAngle, value);
}
double m3dFeatDrillingC::getEndCounterboreDiameter(attrStateE& state) const {
  return readDouble(*this, kEndCounterboreDiameter, state);
}
void m3dFeatDrillingC::setEndCounterboreDiameter(double value) const {
  writeDouble(*this, kEndCounterboreDiameter, value);
}
double m3dFeatDrillingC::getEndCounterboreDepth(attrStateE& state) const {
  return readDouble(*this, kEndCounterboreDepth, state);
}
void m3dFeatDrillingC::setEndCounterboreDepth(double value) const {
  writeDouble(*this, kEndCounterboreDepth, value);
}
double m3dFeatDrillingC::getEndCountersinkDepth(attrStateE& state) const {
  return readDouble(*this, kEndCountersinkDepth, state);
}
void m3dFeatDrillingC::setEndCountersinkDepth(double value) const {
  writeDouble(*this, kEndCountersinkDepth, value);
}
void m3dFeatDrillingC::setConic(int32_t value) const {
  metaObjIntC(getSafeAttr(mzComStringC("CONIC")), false).set(value);
}
void m3dFeatDrillingC::setConeAngle(double value) const { writeDouble(*this, kConeAngle, value); }
void m3dFeatDrillingC::setSinkAngle(double value) const { writeDouble(*this, kSinkAngle, value); }
int32_t m3dFeatDrillingC::getConic(attrStateE& state) const {
  return metaObjIntC(getSafeAttr(mzComStringC("CONIC")), false).get(state);
}
double m3dFeatDrillingC::getSinkAngle(attrStateE& state) const {
  return readDouble(*this, kSinkAngle, state);
}
int32_t m3dFeatDrillingC::isConic(bool& found) const {
  // Starts as not found, and the flag becomes true for attrFound alone; any other state the reader
  // reports gives false.
  attrStateE state = attrNotFound;
  const int32_t value = getConic(state);
  found = state == attrFound;
  return value;
}
double m3dFeatDrillingC::getSinkAngle(bool& found) const {
  attrStateE state = attrNotFound;
  const double value = getSinkAngle(state);
  found = state == attrFound;
  return value;
}
double m3dFeatDrillingC::getConeAngle(attrStateE& state) const {
  return readDouble(*this, kConeAngle, state);
}
double m3dFeatDrillingC::getEndCountersinkAngle(attrStateE& state) const {
  return readDouble(*this, kEndCountersinkAngle, state);
}
void m3dFeatDrillingC::setEndCountersinkAngle(double value) const {
  writeDouble(*this, kEndCountersinkAngle, value);
}

int32_t m3dFeatDrillingC::getInverted(attrStateE& state) const {
  return metaObjIntC(getSafeAttr(mzComStringC("INVERTED")), false).get(state);
}
void m3dFeatDrillingC::setInverted(int32_t value) const {
  metaObjIntC(getSafeAttr(mzComStringC("INVERTED")), false).set(value);
}

// The key comes from the view class itself, so the element that is looked up and the view laid
// over it cannot differ. The vector getters and setters below go through these three views.
mDrillingStartPointC m3dFeatDrillingC::getStartPointObj() const {
  return mDrillingStartPointC(getSafeAttr(mDrillingStartPointC::getClassKey()), false);
}
mDrillingDirectionC m3dFeatDrillingC::getDirectionObj() const {
  return mDrillingDirectionC(getSafeAttr(mDrillingDirectionC::getClassKey()), false);
}
mDrillingOrientationC m3dFeatDrillingC::getOrientationObj() const {
  return mDrillingOrientationC(getSafeAttr(mDrillingOrientationC::getClassKey()), false);
}
vec3 m3dFeatDrillingC::getStartPoint() const { return getStartPointObj().get(ATTRVALUEREF); }
void m3dFeatDrillingC::setStartPoint(const vec3& point) const { getStartPointObj().set(point); }
vec3 m3dFeatDrillingC::getDirection() const { return getDirectionObj().get(ATTRVALUEREF); }
void m3dFeatDrillingC::setDirection(const vec3& direction) const { getDirectionObj().set(direction); }
vec3 m3dFeatDrillingC::getOrientation() const { return getOrientationObj().get(ATTRVALUEREF); }
void m3dFeatDrillingC::setOrientation(const vec3& orientation) const { getOrientationObj().set(orientation); }

// Adds an empty HISTORY when there is none. Code that must tell a drilling without history apart,
// such as resolve, buildThreadAnnotationSet and collectDrillings, therefore asks hasHistory first.
m3dFeatDrillingHistoryC m3dFeatDrillingC::getHistory() const {
  return m3dFeatDrillingHistoryC(getSafeAttr(m3dFeatDrillingHistoryC::getClassKey()), false);
}

bool m3dFeatDrillingC::hasHistory() const { return hasAttr(m3dFeatDrillingHistoryC::getClassKey()); }

// Geometry -----------------------------------------------------------------------------------------

int32_t m3dFeatDrillingC::scale(double factor) const {
  (void)m3dFeatGenC::scale(factor);
  // The base call above runs before this test; a view without node has no elements to multiply and
  // still answers 1.
  if (!isValidObj()) return 1;
  // With factor 25.4 a depth of 2 becomes 50.8 and a diameter of 0.5 becomes 12.7. Angles are
  // missing from the table because a uniform scale does not change them.
  for (const char* key : kLengths) multiplyDouble(*this, key, factor);
  // The start point is a list of three numbers and not a single value, so it cannot go through
  // kLengths and is scaled here.
  setStartPoint(getStartPoint().scaled(factor));
  (void)getHistory().scale(factor);
  return 1;
}

int32_t m3dFeatDrillingC::transform(const matrix4& matrix) const {
  (void)m3dFeatGenC::transform(matrix);
  if (!isValidObj()) return 1;
  // Mapped with the whole matrix, translation included, but kept in a local: the factor from
  // element [3][3] is still to be applied, and the point is written once, at the end.
  const vec3 start = matrix.transformPoint(getStartPoint());
  // The inverse of the rigid inverse's transpose: for a rigid matrix its rotation.
  matrix4 turn = matrix;
  // Directions must turn without shifting. With a translation of (10, 0, 0) left in, the direction
  // (0, 0, 1) would come out as (10, 0, 1); the corner element is set to 1 so that the overall
  // factor stays out of the turn too.
  turn.setTranslation(vec3());
  turn.at(3, 3) = 1;
  turn = turn.invertRigid().transposed();
  // Brought back to length 1 because invert adds direction times depth to the start: a longer
  // vector would move the far end, although the depth has not changed.
  setDirection(unitOrZero(turn.transformPoint(getDirection())));
  setOrientation(unitOrZero(turn.transformPoint(getOrientation())));
  // Element [3][3] serves as a uniform factor on the lengths. With 1 they keep their values; with
  // 2 a depth of 10 becomes 20, and a start point mapped to (1, 2, 3) is written as (2, 4, 6).
  const double s = matrix.at(3, 3);
  for (const char* key : kLengths) multiplyDouble(*this, key, s);
  setStartPoint(start.scaled(s));
  (void)getHistory().transform(matrix);
  return 1;
}

void m3dFeatDrillingC::invert() const {
  if (!isValidObj()) return;
  // The old values are read before the first write, since the new start needs the old direction.
  // Start (0, 0, 0), direction (0, 0, -1) and depth 10 give start (0, 0, -10) and direction (0, 0,
  // 1); a second call leads back to (0, 0, 0). The depth itself is not changed.
  const vec3 start = getStartPoint();
  const vec3 direction = getDirection();
  const double depth = getDepth();
  setStartPoint(start + direction.scaled(depth));
  setDirection(direction.scaled(-1.0));
  setOrientation(getOrientation().scaled(-1.0));
  // Any value other than 0 counts as inverted and goes to 0.
  setInverted(getInverted() == 0 ? 1 : 0);
  for (const auto& pair : kEndPairs) {
    // Both values are read before either is written, or the second write would store the value
    // just overwritten. A missing one reads as 0: a start counterbore depth of 3 with none at the
    // end becomes 0 at the start and 3 at the end.
    const double first = doubleElement(*this, pair[0]).getOrZero();
    const double second = doubleElement(*this, pair[1]).getOrZero();
    writeDouble(*this, pair[0], second);
    writeDouble(*this, pair[1], first);
  }
}

// Thread annotation --------------------------------------------------------------------------------

m3dAnnotationSetThreadC m3dFeatDrillingC::buildThreadAnnotationSet() const {
  if (!hasHistory()) return m3dAnnotationSetThreadC();
  const m3dFeatDrillingHistoryC history = getHistory();
  // The total runs over all cut and base features, while remembered keeps the last set that is not
  // empty. When the total is 1, that set must be the one holding the single annotation. One set
  // with two annotations and two sets with one each both reach 2 and give the empty view.
  int32_t total = 0;
  metaTreePtrT remembered = nullptr;
  for (metaTreePtrT item = metaops::firstChild(history.getThis()); item; item = metaops::nextSibling(item)) {
    const m3dFeatGenC feature(item, false);
    // Other items, such as the sketch, are passed over before they are asked for a set.
    if (!m3dFeatCutC::isValidClass(feature) && !m3dFeatBaseC::isValidClass(feature)) continue;
    const m3dAnnotationSetThreadC set = feature.getThreadAnnotationSet();
    const int32_t count = set.countItems();
    // An empty set must not replace the remembered one.
    if (count == 0) continue;
    remembered = set.getThis();
    total += count;
  }
  return total == 1 ? m3dAnnotationSetThreadC(remembered, false) : m3dAnnotationSetThreadC();
}

// Resolution ---------------------------------------------------------------------------------------

int32_t m3dFeatDrillingC::resolve() const {
  // A drilling in no list has no place to put sketch and body.
  const m3dPartItemsC items = getPartItems();
  if (!items.isValidObj()) return 1;
  // Taken as a copy of the text while the drilling still exists; the log message and the detail
  // levels use it.
  const mzComStringC name = getName(ATTRVALUEREF);
  // Without a history both views stay empty and fail the class tests below, so such a drilling
  // takes the removal branch, and no HISTORY is created just to find that out.
  const m3dFeatGenC sketchItem = hasHistory() ? getHistory().getFeature(0) : m3dFeatGenC();
  const m3dFeatGenC bodyItem = hasHistory() ? getHistory().getFeature(1) : m3dFeatGenC();
  const bool buildable = m3dSketchC::isValidClass(sketchItem) &&
                         (m3dFeatBaseC::isValidClass(bodyItem) || m3dFeatCutC::isValidClass(bodyItem));
  if (!buildable) {
    mzLogMessage(mzComStringC("DRILLING ") + quoted(name) +
                 mzComStringC(" removed: its HISTORY holds no SKETCH and body feature as items 0 and 1"));
    // Releases the node this view stands on; nothing may be read through the view afterwards.
    releaseItem(getThis());
    return 1;
  }
  // The originals are part of the drilling's own subtree and go when it is released, so copies are
  // taken. Until insertFeature accepts them the copies have no parent, and each way out of this
  // method has to release them.
  const m3dSketchC sketch(deepCopy(sketchItem.getThis()), false);
  const m3dFeatBodyC body(deepCopy(bodyItem.getThis()), false);
  // The detail levels come first: they are the step that can run out of memory.
  const m3dPartC part(items.getParent(), false);
  // The detail levels belong to the node above the list; for a list without a parent the step is
  // left out.
  if (part.isValidObj()) {
    pageMemC<mzComStringC, 8> names;
    // The conditions run from left to right, so the detail levels are touched only once both names
    // are in the list, body before sketch.
    if (!names.add(body.getName(ATTRVALUEREF)) || !names.add(sketch.getName(ATTRVALUEREF)) ||
        !part.getDetailLevel().replaceExcludedFeature(name, names)) {
      // Neither the pattern nor the feature list has been changed at this point, so dropping the
      // two detached copies is enough to step back.
      metaops::release(sketch.getThis());
      metaops::release(body.getThis());
      return 0;
    }
  }
  const m3dFeatPatternC pattern = findOwningPattern();
  // The pattern's base feature element must stop naming the drilling, which is released below, and
  // takes the name of the body.
  if (pattern.isValidObj()) pattern.getBaseFeature().setName(body.getName(ATTRVALUEREF));
  // Both copies are placed by reference to the drilling, so it has to stay in the list until the
  // loop is done. The sketch goes first to stand ahead of the body.
  for (metaTreePtrT copy : {sketch.getThis(), body.getThis()}) {
    // A copy the list does not take has no owner and would leak; the other copy is still tried.
    if (!items.insertFeature(copy, getThis(), nullptr).isValidObj()) metaops::release(copy);
  }
  // Last step: sketchItem and bodyItem point into this subtree and end with it, as does this view.
  releaseItem(getThis());
  return 1;
}
