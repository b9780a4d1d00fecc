// Drilling records: the cylinders of bodies, drillings and pattern instances, gathered for a part
// or an assembly and classified against a view direction.
#include "QuilMetaApi/m3d/m3dDrillingRecord.h"

#include <algorithm>
#include <cmath>

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPatternExpansion.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/math/geom2d.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec3 = vectorC3d<double>;
using vec2 = vectorC2d<double>;

// The arc a revolved profile of one loop of two shapes is checked for: shape 0 when it is an arc,
// else shape 1 when that is one.
m3dArcC ballArc(const m3dSketchC& sketch) {
  // Any other number of loops or shapes answers a view without node, which the caller takes as "no
  // arc to check".
  if (sketch.getLoopCount() != 1) return m3dArcC();
  const m3dLoopC loop = sketch.getLoop(0);
  if (loop.countItems() != 2) return m3dArcC();
  for (int32_t k = 0; k < 2; ++k) {
    if (const m3dArcC arc = metaDynCast<m3dArcC>(loop.getItemNode(k)); arc.isValidObj()) return arc;
  }
  return m3dArcC();
}

// The tolerance is an absolute distance in sketch units: a point 0.0000005 away counts as on the
// line, one 0.000002 away does not.
bool onLine(const vec2& point, const vec2& a, const vec2& b) {
  return pointLineDistance2d(point, a, b) <= 1e-6;
}

}  // namespace

// Records ------------------------------------------------------------------------------------------

drillingRecord::drillingRecord(const vec3& start, const vec3& end, double diameterOfCylinder)
    : diameter(diameterOfCylinder) {
  setStart(start);
  setEnd(end);
}

void drillingRecord::setStart(const vec3& point) {
  startX = point.x;
  startY = point.y;
  startZ = point.z;
}

void drillingRecord::setEnd(const vec3& point) {
  endX = point.x;
  endY = point.y;
  endZ = point.z;
}

bool drillingRecord::classify(const matrix4& view) {
  const vec3 axis = end() - start();
  const double length = axis.length();
  // An axis of length 0 has no direction: it is neither parallel nor perpendicular to the view.
  if (!(length > 0) || !std::isfinite(length)) return false;
  // Cosine of the angle between the cylinder's axis and row 2 of the view, which must have length
  // 1 for that. The absolute value makes start and end interchangeable: axis (0, 0, -5) against
  // row (0, 0, 1) gives 1, hence kind 1; axis (5, 0, 0) gives 0, hence kind 2; a 45 degree axis
  // gives about 0.707 and no kind.
  const double c = std::fabs(axis.scaled(1 / length).dot(view.getRow(2)));
  if (c < 1e-8) {
    kind = 2;
    return true;
  }
  // The cosine is flat near 1, so this bound admits axes up to about 0.008 degrees off the view
  // direction, far more than the perpendicular test admits.
  if (c > 0.99999999) {
    kind = 1;
    return true;
  }
  // A slanted axis leaves kind as it was, so the answer must be looked at before kind is used.
  return false;
}

uint32_t drillingRecordList::append(const drillingRecord& record) {
  const uint32_t before = count();
  // A refused record shows as an unchanged count: with 4 records the answer is 5 on success and 4
  // on failure.
  return add(record) ? before + 1 : before;
}

uint32_t drillingRecordList::append(const drillingRecordList& other) {
  for (uint32_t k = 0; k < other.count(); ++k) {
    // Stops at the first record that finds no room; those added before it stay in the list.
    if (!add(other[k])) break;
  }
  return count();
}

// Features -----------------------------------------------------------------------------------------

int32_t m3dFeatureBaseCollectionC::collectDrillings(drillingRecordList& records) const {
  for (metaTreePtrT item = metaops::firstChild(getThis()); item; item = metaops::nextSibling(item)) {
    // Each feature fills an empty list of its own, which is then appended, so the records follow
    // the order of the items.
    drillingRecordList own;
    (void)m3dFeatGenC(item, false).collectDrillings(own);
    (void)records.append(own);
  }
  return static_cast<int32_t>(records.count());
}

int32_t m3dFeatBodyC::collectDrillings(drillingRecordList& records) const {
  // A revolved body yields at most one record, an extruded one up to one per circular loop; other
  // bodies add nothing.
  if (isRotate()) {
    vec3 start;
    vec3 end;
    double diameter = 0;
    if (m3dFeatRotateC(getThis(), false).getDrillingAxis(start, end, diameter))
      (void)records.append(drillingRecord(start, end, diameter));
  } else if (isExtrude()) {
    (void)m3dFeatExtrudeC(getThis(), false).collectCircleDrillings(records);
  }
  return static_cast<int32_t>(records.count());
}

bool m3dFeatRotateC::getDrillingAxis(vec3& start, vec3& end, double& diameter) const {
  const m3dSketchC sketch = getUsedSketch();
  if (!m3dSketchC::isValidClass(sketch)) return false;
  vec2 a;
  vec2 b;
  if (!sketch.getLineEndPoints(a, b)) return false;
  // A centre line of length 0 is no axis.
  if (!((b - a).length() > 0)) return false;
  const m3dArcC arc = ballArc(sketch);
  // When the arc's three points all lie on the centre line, the profile counts as a ball, which
  // has no cylinder to report.
  if (arc.isValidObj() && onLine(arc.getFirstPoint(), a, b) && onLine(arc.getMiddlePoint(), a, b) &&
      onLine(arc.getThirdPoint(), a, b)) {
    return false;
  }
  vec2 min;
  vec2 max;
  if (!sketch.getBoundingBox(min, max)) return false;
  // The corners run around the box, so 0 and 2 form one diagonal and 1 and 3 the other.
  const vec2 corners[4] = {{min.x, min.y}, {min.x, max.y}, {max.x, max.y}, {max.x, min.y}};
  vec2 feet[4];
  double farthest = 0;
  for (int32_t k = 0; k < 4; ++k) {
    // Each corner is dropped onto the axis; the greatest distance found is the cylinder's radius.
    feet[k] = pointLineFoot2d(corners[k], a, b);
    farthest = std::max(farthest, (corners[k] - feet[k]).length());
  }
  // The diagonal with the longer projection spans the profile along the axis, also when the axis
  // is slanted. For a box from (0, 0) to (5, 20) around the y axis both projections are 20, so the
  // second diagonal is taken: start (0, 20), end (0, 0), diameter 10.
  const bool first = (feet[0] - feet[2]).length() > (feet[1] - feet[3]).length();
  const matrix4 frame = sketch.getPlaneMatrix();
  start = Matrix4X4C::transformPoint(frame, first ? feet[0] : feet[1]);
  end = Matrix4X4C::transformPoint(frame, first ? feet[2] : feet[3]);
  diameter = 2 * farthest;
  return true;
}

int32_t m3dFeatExtrudeC::collectCircleDrillings(drillingRecordList& records) const {
  const double depth = getParamValue().getOrZero();
  const int32_t kind = getParamAxisKind();
  const bool cut = m3dFeatCutC::isValidClass(*this) != 0;
  const m3dSketchC sketch = getUsedSketch();
  const matrix4 frame = sketch.getPlaneMatrix();
  // Row 2 of the sketch's frame gives the extrusion direction; a missing depth counts as 0 and
  // makes start and end equal.
  const vec3 along = frame.getRow(2).scaled(depth);
  const int32_t loops = sketch.getLoopCount();
  for (int32_t i = 0; i < loops; ++i) {
    const m3dLoopC loop = sketch.getLoop(i);
    // Only a loop made of a single circle sweeps out a cylinder.
    if (loop.countItems() != 1) continue;
    const m3dCircleC circle = metaDynCast<m3dCircleC>(loop.getItemNode(0));
    if (!circle.isValidObj()) continue;
    // The first of several loops of a cut is its outline, not a hole.
    if (cut && i == 0 && loops > 1) continue;
    const vec3 centre = Matrix4X4C::transformPoint(frame, circle.getMiddlePoint());
    const double diameter = 2 * circle.getRad(ATTRVALUEREF);
    // With centre (0, 0, 0), row 2 as (0, 0, 1) and depth 10, kind 2 runs from z = -10 to z = 10,
    // twice the depth; kind 1 runs from 0 to -10, and any other kind from 0 to 10.
    if (kind == 2) {
      (void)records.append(drillingRecord(centre - along, centre + along, diameter));
    } else {
      (void)records.append(drillingRecord(centre, kind == 1 ? centre - along : centre + along, diameter));
    }
  }
  return static_cast<int32_t>(records.count());
}

int32_t m3dFeatDrillingC::collectDrillings(drillingRecordList& records) const {
  // The history is read without creating it.
  if (hasHistory()) (void)getHistory().collectDrillings(records);
  return static_cast<int32_t>(records.count());
}

int32_t m3dFeatPatternC::collectDrillings(drillingRecordList& records) const {
  // Expanded into a detached list, so the model stays as it is; the base feature is found through
  // the pattern's own list.
  patternExpansionSetC set(getName(ATTRVALUEREF));
  (void)expand(m3dPartC(), set);
  const m3dPartItemsC items = m3dPartItemsC::createDetached();
  set.insertIntoItems(items, nullptr);
  // The instances go through the same walk as the features of an ordinary list.
  return items.collectDrillings(records);
}

// Documents ----------------------------------------------------------------------------------------

void m3dPartC::collectDrillingRecords(const matrix4& view, drillingRecordList& records, int32_t all) const {
  if (!isValidObj()) return;
  // Collected apart from the caller's list, so that only this part's records get its number and
  // are tested against the view.
  drillingRecordList own;
  (void)getItems().collectDrillings(own);
  // Read without creating "DOCNR", so that collecting leaves the part as it is.
  const int32_t number = metaObjIntC(findAttr(mzComStringC("DOCNR")), false).get(ATTRVALUEREF);
  for (uint32_t k = 0; k < own.count(); ++k) {
    drillingRecord record = own[k];
    record.docNr = number;
    // With all set, classify is not called, so each record is taken and its kind stays as it was;
    // otherwise only cylinders parallel or perpendicular to the view are kept.
    if (all || record.classify(view)) (void)records.append(record);
  }
}

void m3dAsmC::collectDrillingRecords(const matrix4& view, drillingRecordList& records, int32_t all) const {
  if (!isValidObj()) return;
  const m3dMembersC members = getMembers();
  for (int32_t k = 0; k < members.countItems(); ++k) {
    const m3dMemberC member = members.getItem(k);
    const matrix4 placement = member.getMatrix();
    const m3dDocumentC document = member.getDocument();
    if (!document.isValidObj()) continue;
    // The view first, then out of the assembly's frame into the member's.
    const matrix4 memberView = matrix4::applyThen(view, placement.invertRigid());
    // Marks where this member's records begin. Earlier ones are already in this assembly's frame
    // and must not be moved again.
    const uint32_t first = records.count();
    // A member that is itself an assembly comes back to this method, and each level then applies
    // its own placement.
    document.collectDrillingRecords(memberView, records, all);
    for (uint32_t r = first; r < records.count(); ++r) {
      // A point (0, 0, 0) in a part placed at (0, 0, 5) within a member placed at (10, 0, 0), both
      // without rotation, becomes (0, 0, 5) and then (10, 0, 5). The kind needs no new test, as
      // memberView already contained the placement.
      records[r].setStart(placement.transformPoint(records[r].start()));
      records[r].setEnd(placement.transformPoint(records[r].end()));
    }
  }
}
