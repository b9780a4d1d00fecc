// The cosmetic sketches of a part or an assembly collected for a view: copies turned to face the
// view direction, in the frame of the document the collection starts from.
#include <algorithm>
#include <cmath>

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPatternExpansion.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec3 = vectorC3d<double>;

matrix4 translationBy(const vec3& offset) {
  matrix4 t = matrix4::identity();
  t.setTranslation(offset);
  return t;
}

// The frame turned by degrees about the line through point along axis: moved to the origin,
// turned, moved back.
matrix4 turnedAbout(const matrix4& frame, const vec3& point, const vec3& axis, double degrees) {
  matrix4 rotation;
  rotation.setRotation(axis, degrees);
  return matrix4::applyThen(
      matrix4::applyThen(matrix4::applyThen(frame, translationBy(vec3() - point)), rotation),
      translationBy(point));
}

bool facesView(const matrix4& frame, const vec3& direction) {
  return std::fabs(frame.getRow(2).dot(direction)) >= 0.99999999;
}

// The frame a cosmetic sketch gets for the view direction; false when it is to be skipped.
bool frameFacingView(const m3dCosSketchC& sketch, const vec3& direction, matrix4& frame) {
  frame = sketch.getPlaneMatrix();
  if (facesView(frame, direction)) return true;
  vec3 a;
  vec3 b;
  if (!sketch.getLineEndPoints3d(a, b)) return false;
  const double length = (b - a).length();
  // A centre line of length 0 gives no axis to turn about.
  if (!(length > 0) || !std::isfinite(length)) return false;
  const vec3 axis = (b - a).scaled(1 / length);
  if (std::fabs(axis.dot(direction)) > 1e-8) return false;
  const double cosine = std::clamp(frame.getRow(2).dot(direction), -1.0, 1.0);
  const double angle = std::acos(cosine) * 180 / 3.141592653589793;
  const matrix4 turned = turnedAbout(frame, a, axis, angle);
  frame = facesView(turned, direction) ? turned : turnedAbout(frame, a, axis, 360 - angle);
  return true;
}

// The copies of the part's own cosmetic sketches, without looking for patterns.
void collectOwnCosmeticSketches(const m3dPartC& part, const matrix4& view, metaTreePtrT target) {
  const metaObjectC container(target, false);
  if (!container.isValidObj()) return;
  const vec3 direction = view.getRow(2);
  const int32_t number =
      metaObjIntC(part.findAttr(mzComStringC("DOCNR")), false).get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  const m3dCosmeticDrawsC draws = part.getCosmeticDraws();
  for (metaTreePtrT node = metaops::firstChild(draws.getThis()); node; node = metaops::nextSibling(node)) {
    const m3dCosSketchC sketch = metaDynCast<m3dCosSketchC>(node);
    if (!sketch.isValidObj()) continue;
    matrix4 frame;
    if (!frameFacingView(sketch, direction, frame)) continue;
    const m3dCosSketchRetC copy(container.insertAttr(nullptr, nullptr, node, 1), false);
    if (!copy.isValidObj()) continue;
    copy.setPlaneMatrix(frame);
    copy.setOwnerPartNr(number);
  }
}

}  // namespace

void m3dPartC::collectCosmeticSketches(const matrix4& view, metaTreePtrT target) const {
  if (!isValidObj()) return;
  const m3dPartItemsC items(findAttr(m3dPartItemsC::getClassKey()), false);
  if (!items.findAttr(m3dFeatPatternC::getClassKey())) {
    collectOwnCosmeticSketches(*this, view, target);
    return;
  }
  // The copies of the patterns' cosmetic sketches come from a copy with the patterns resolved; a
  // pattern that stays in it is not looked for again, so the copy is made once.
  const metaObjectC copy(dup(1, 1), true);
  (void)resolveDocumentPatterns(m3dDocumentC(copy.getThis(), false));
  collectOwnCosmeticSketches(m3dPartC(copy.getThis(), false), view, target);
}

void m3dAsmC::collectCosmeticSketches(const matrix4& view, metaTreePtrT target) const {
  if (!isValidObj() || !target) return;
  const m3dMembersC members = getMembers();
  for (int32_t k = 0; k < members.countItems(); ++k) {
    const m3dMemberC member = members.getItem(k);
    const m3dDocumentC document = member.getDocument();
    if (!document.isValidObj()) continue;
    const matrix4 placement = member.getMatrix();
    const metaTreePtrT last = metaops::lastSibling(metaops::firstChild(target));
    document.collectCosmeticSketches(matrix4::applyThen(view, placement.invertRigid()), target);
    for (metaTreePtrT node = last ? metaops::nextSibling(last) : metaops::firstChild(target); node;
         node = metaops::nextSibling(node)) {
      const m3dCosSketchC sketch(node, false);
      sketch.setPlaneMatrix(matrix4::applyThen(sketch.getPlaneMatrix(), placement));
    }
  }
}
