/*
 * Gives feature patterns their geometry tests and keeps their parts together under scaling and
 * transformation. A pattern refers to its base feature by name only: the record's name is looked
 * up in the part's item list, and the name that item uses leads on to the base sketch. These
 * lookups run anew on each call, so a renamed item is no longer found. The plane tests compare
 * frames reached along this path, using the free vector functions. Scale and transform pass from
 * the pattern to its record and its sketch, which must receive the same change to stay aligned.
 */
#include "QuilMetaApi/m3d/m3dPattern.h"

#include <cmath>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec3 = vectorC3d<double>;

// The normal (row 2) and origin (row 3) of a frame.
vec3 normalOf(const matrix4& frame) { return frame.getRow(2); }
vec3 originOf(const matrix4& frame) { return frame.getRow(3); }

// A zero normal makes the dot products 0 and so would pass both the perpendicular and the distance
// test; the plane tests ask this first.
bool hasLength(const vec3& v) { return v.length() > 0; }

// The two planes that the sketch tests compare, each as a normal and one point on it.
struct patternPlanesS {
  vec3 patternNormal;
  vec3 patternOrigin;
  // Zero without a base sketch.
  vec3 baseNormal;
  vec3 baseOrigin;
};

patternPlanesS planesOf(const m3dFeatPatternC& pattern) {
  patternPlanesS planes;
  const matrix4 frame = pattern.getPatternSketch().getPlaneMatrix();
  planes.patternNormal = normalOf(frame);
  planes.patternOrigin = originOf(frame);
  // Without a base sketch the base vectors stay zero, and that zero normal is what makes the tests
  // answer false.
  const m3dSketchC base = pattern.findBaseSketch();
  if (base.isValidObj()) {
    const matrix4 baseFrame = base.getPlaneMatrix();
    planes.baseNormal = normalOf(baseFrame);
    planes.baseOrigin = originOf(baseFrame);
  }
  return planes;
}

}  // namespace

// Vector tests -------------------------------------------------------------------------------------

bool isParallel3d(const vec3& a, const vec3& b) {
  const double lengths = a.length() * b.length();
  // Written as a negation so that a NaN length is turned away together with zero.
  if (!(lengths > 0)) return false;
  // (0, 0, 2) and (0, 0, -5) give |-10| / 10 = 1, hence parallel. The deviation grows with the
  // square of the angle, so the limit admits about 1.4e-5 radians.
  return std::fabs(1 - std::fabs(a.dot(b)) / lengths) <= 1e-10;
}

// For unit vectors this admits only about 1e-10 radians off the right angle, far stricter than
// isParallel3d; longer vectors tighten it further.
bool isPerpendicular3d(const vec3& a, const vec3& b) { return std::fabs(a.dot(b)) < 1e-10; }

double distancePointToPlane(const vec3& p, const vec3& origin, const vec3& normal) {
  return std::fabs((p - origin).dot(normal));
}

vec3 projectPointOnPlane(const vec3& p, const vec3& origin, const vec3& normal) {
  // With p (1, 2, 5), origin (0, 0, 3) and normal (0, 0, 1) the distance is 2 and the foot (1, 2,
  // 3). Reversing the normal changes nothing, since it enters twice.
  return p - normal * (p - origin).dot(normal);
}

vectorC2d<double> snapToZero2d(const vectorC2d<double>& point, double tolerance) {
  return {std::fabs(point.x) < tolerance ? 0.0 : point.x, std::fabs(point.y) < tolerance ? 0.0 : point.y};
}

vectorC2d<double> snapToZero2d(const vectorC2d<double>& point) { return snapToZero2d(point, 1e-8); }

void setReflection(matrix4& matrix, const vec3& point, const vec3& normal) {
  matrix.setIdentity();
  const double n[3] = {normal.x, normal.y, normal.z};
  // For the plane z = 5 with normal (0, 0, 1) the block is diag(1, 1, -1) and the translation (0,
  // 0, 10), so z = 3 goes to 7.
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = 0; j < 3; ++j) matrix.at(i, j) = (i == j ? 1.0 : 0.0) - 2 * n[i] * n[j];
  }
  matrix.setTranslation(normal * (2 * point.dot(normal)));
}

// Patterns -----------------------------------------------------------------------------------------

m3dFeatPatternBaseFeatC m3dFeatPatternC::getBaseFeature() const {
  return m3dFeatPatternBaseFeatC(getSafeAttr(m3dFeatPatternBaseFeatC::getClassKey()), false);
}

m3dFeatPatternSketchC m3dFeatPatternC::getPatternSketch() const {
  return m3dFeatPatternSketchC(getSafeAttr(m3dFeatPatternSketchC::getClassKey()), false);
}

m3dFeatBodyC m3dFeatPatternC::findBaseFeature() const {
  if (!isValidObj()) return m3dFeatBodyC();
  const mzComStringC name = getBaseFeature().getName();
  // The item's class is not tested: the base may be a drilling, seen here through a body view.
  return m3dFeatBodyC(getPartItems().findFeatureByName(name).getThis(), false);
}

m3dSketchC m3dFeatPatternC::findBaseSketch() const {
  const m3dFeatBodyC base = findBaseFeature();
  if (!base.isValidObj()) return m3dSketchC();
  return m3dSketchC(getPartItems().findFeatureByName(base.getUsed()).getThis(), false);
}

bool m3dFeatPatternC::isBasePointInSketchPlane() const {
  const matrix4 frame = getPatternSketch().getPlaneMatrix();
  const vec3 point = getBaseFeature().getPoint3d().get(ATTRVALUEREF);
  return hasLength(normalOf(frame)) && distancePointToPlane(point, originOf(frame), normalOf(frame)) < 1e-8;
}

bool m3dFeatPatternC::isBaseSketchPerpendicular() const {
  const patternPlanesS p = planesOf(*this);
  return hasLength(p.patternNormal) && hasLength(p.baseNormal) &&
         isPerpendicular3d(p.baseNormal, p.patternNormal);
}

// No length check is needed here or in isBaseSketchCoplanar, since isParallel3d already refuses a
// zero normal.
bool m3dFeatPatternC::isBaseSketchParallel() const {
  const patternPlanesS p = planesOf(*this);
  return isParallel3d(p.baseNormal, p.patternNormal);
}

bool m3dFeatPatternC::isBaseSketchCoplanar() const {
  const patternPlanesS p = planesOf(*this);
  // Once the planes are parallel, the distance of a single point decides: a base origin 5 above
  // the pattern plane means parallel but not coplanar.
  return isParallel3d(p.baseNormal, p.patternNormal) &&
         distancePointToPlane(p.baseOrigin, p.patternOrigin, p.patternNormal) < 1e-8;
}

int32_t m3dFeatPatternC::scale(double factor) const {
  (void)getBaseFeature().scale(factor);
  (void)getPatternSketch().scale(factor);
  return 1;
}

int32_t m3dFeatPatternC::transform(const matrix4& matrix) const {
  (void)m3dFeatGenC::transform(matrix);
  (void)getPatternSketch().transform(matrix);
  (void)getBaseFeature().transform(matrix);
  return 1;
}

int32_t m3dFeatPatternC::collectReferences(m3dNameListT& names) const {
  // The found item carries the record's name (the lookup is by it), so its own "NAME" is not read.
  const bool found = findBaseFeature().isValidObj();
  return names.add(found ? getBaseFeature().getName() : mzComStringC()) ? 1 : 0;
}

// Searches backwards from a feature to the pattern built on it. When several patterns share the
// base feature, the first in list order is answered.
m3dFeatPatternC m3dFeatGenC::findPatternOf() const {
  const m3dPartItemsC items = getPartItems();
  if (!items.isValidObj()) return m3dFeatPatternC();
  const mzComStringC name = getName(ATTRVALUEREF);
  const mzComStringC patternKey = m3dFeatPatternC::getClassKey();
  for (metaTreePtrT item = metaops::firstChild(items.getThis()); item; item = metaops::nextSibling(item)) {
    const m3dFeatPatternC pattern = metaDynCast<m3dFeatPatternC>(item);
    if (!pattern.isValidObj()) continue;
    // The name alone is not enough: the record must also lead to an item of the list.
    if (pattern.findBaseFeature().isValidObj() && pattern.getBaseFeature().getName() == name) return pattern;
  }
  return m3dFeatPatternC();
}

m3dFeatPatternC m3dFeatGenC::findOwningPattern() const { return findPatternOf(); }
m3dFeatPatternC m3dFeatGenC::getPatternOf() const { return findPatternOf(); }

// Base feature records -----------------------------------------------------------------------------

mObjPoint3dC m3dFeatPatternBaseFeatC::getPoint3d() const {
  return mObjPoint3dC(getSafeAttr(mObjPoint3dC::getClassKey()), false);
}

void m3dFeatPatternBaseFeatC::setPoint3d(const vec3& point) const { getPoint3d().set(point); }

int32_t m3dFeatPatternBaseFeatC::scale(double factor) const {
  if (isValidObj()) getPoint3d().scale(factor);
  return 1;
}

int32_t m3dFeatPatternBaseFeatC::transform(const matrix4& matrix) const {
  // Mapped as a point, so the matrix's translation counts, unlike for a direction.
  if (isValidObj()) setPoint3d(matrix.transformPoint(getPoint3d().get(ATTRVALUEREF)));
  return 1;
}

// Pattern sketches ---------------------------------------------------------------------------------

m3dFeatPatternSketchPointsC m3dFeatPatternSketchC::getSketchPoints() const {
  return m3dFeatPatternSketchPointsC(getSafeAttr(m3dFeatPatternSketchPointsC::getClassKey()), false);
}

m3dFeatPatternRotCenterPointC m3dFeatPatternSketchC::getRotCenterPoint() const {
  return m3dFeatPatternRotCenterPointC(getSafeAttr(m3dFeatPatternRotCenterPointC::getClassKey()), false);
}

int32_t m3dFeatPatternSketchC::scale(double factor) const {
  (void)m3dSketchBaseC::scale(factor);
  if (!isValidObj()) return 1;
  getSketchPoints().scale(factor);
  // Tested first because getRotCenterPoint would create the element and give a rotation centre to
  // a pattern that has none.
  if (hasRotCenterPoint()) getRotCenterPoint().scale(factor);
  return 1;
}

int32_t m3dFeatPatternSketchC::transform(const matrix4& matrix) const {
  if (!isValidObj()) return 1;
  // Decided on the frame before the sketch transform changes it.
  const bool mirrored = isMirroredBy(matrix);
  (void)m3dSketchBaseC::transform(matrix);
  if (mirrored) {
    // A point (3, 4) becomes (3, -4); with the y axis negated as well, it lands on the same place
    // in the part.
    if (hasAttr(m3dFeatPatternSketchPointsC::getClassKey())) getSketchPoints().transf(mirrorV());
    if (hasRotCenterPoint()) {
      const m3dFeatPatternRotCenterPointC centre = getRotCenterPoint();
      attrStateE state = attrNotFound;
      const vectorC2d<double> c = centre.get(state);
      // Written back only when a value was read, so a centre element without one does not acquire
      // coordinates.
      if (state == attrFound) centre.set({c.x, -c.y});
    }
  }
  return 1;
}

// Mirror base features -----------------------------------------------------------------------------

mzComStringC m3dFeatMirrorBaseFeatC::getName(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("NAME")), false).get(state);
}
