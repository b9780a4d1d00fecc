/*
 * Gives 3D views their shared behaviour: dispatch of scale and transform by element name, access
 * to the held document, and the placement matrix. The base scale and transform pass the call to a
 * registered prototype, and the child loops reach each child through that same dispatch, so a
 * container needs no knowledge of its children's classes. All state lies in the tree, so a getter
 * that uses getSafeAttr may add an element, while the isIn tests and getDocument only look.
 * Matrices follow the row convention, with the translation in elements 12 to 14.
 */
#include "QuilMetaApi/m3d/m3dBaseObj.h"

#include <string>

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

// Calls visit on a non-owning m3dGeomOpBaseC view of every child named classKey (every child for
// an empty classKey), first to last.
template <class Visit>
void forEachChildOfClass(metaTreePtrT node, const mzComStringC& classKey, Visit&& visit) {
  const std::string key = metaops::utf8(classKey);
  std::string name;
  // The next sibling is read after visit returns, so visit must not unlink or free the child it is
  // given.
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child)) {
    if (!key.empty() && !(metaops::keyTextInto(child, name) && name == key)) continue;
    visit(m3dGeomOpBaseC(child, false));
  }
}

// Whether node is ancestor itself or lies below it.
bool isWithin(metaTreePtrT node, metaTreePtrT ancestor) {
  for (metaTreePtrT n = node; n; n = metaops::parentOf(n)) {
    if (n == ancestor) return true;
  }
  return false;
}

}  // namespace

bool m3dTransformFrame(matrixC4x4<double>& frame, const matrixC4x4<double>& matrix) {
  frame = matrixC4x4<double>::applyThen(frame, matrix);
  // Under a mirror x to -x the identity frame gets the axes (-1,0,0), (0,1,0), (0,0,1) with
  // determinant -1; negating the y axis to (0,-1,0) brings it back to 1. A determinant of 0 counts
  // as not mirrored.
  if (frame.determinant3() >= 0) return false;
  frame.setRow(1, frame.getRow(1).scaled(-1.0));
  return true;
}

int32_t m3dGeomOpBaseC::scale(double factor) const {
  // The 0 is the answer when no prototype takes the call.
  return metaForwardToPrototype(metaRegistry3dObjects, *this, 0,
                                [&](const m3dGeomOpBaseC& prototype) { return prototype.scale(factor); });
}

int32_t m3dGeomOpBaseC::transform(const matrixC4x4<double>& matrix) const {
  return metaForwardToPrototype(metaRegistry3dObjects, *this, 0,
                                [&](const m3dGeomOpBaseC& prototype) { return prototype.transform(matrix); });
}

void m3dGeomOpBaseC::scaleChildren(double factor, const mzComStringC& classKey) const {
  // The qualified call picks the base version on purpose: it is the one that looks up the
  // prototype for the child's element name.
  forEachChildOfClass(getThis(), classKey,
                      [&](const m3dGeomOpBaseC& child) { (void)child.m3dGeomOpBaseC::scale(factor); });
}

void m3dGeomOpBaseC::transformChildren(const matrixC4x4<double>& matrix, const mzComStringC& classKey) const {
  forEachChildOfClass(getThis(), classKey,
                      [&](const m3dGeomOpBaseC& child) { (void)child.m3dGeomOpBaseC::transform(matrix); });
}

mzComStringC m3dGeomOpBaseC::getName(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("NAME")), false).get(state);
}

void m3dGeomOpBaseC::setName(const mzComStringC& name) const {
  metaObjStrC(getSafeAttr(mzComStringC("NAME")), false).set(name);
}

int32_t m3dGeomOpBaseC::isInPart() const { return hasAttr(m3dPartC::getClassKey()) ? 1 : 0; }

int32_t m3dGeomOpBaseC::isInAssembly() const { return hasAttr(m3dAsmC::getClassKey()) ? 1 : 0; }

m3dPartC m3dGeomOpBaseC::getPart() const { return m3dPartC(getSafeAttr(m3dPartC::getClassKey()), false); }

m3dAsmC m3dGeomOpBaseC::getAssembly() const { return m3dAsmC(getSafeAttr(m3dAsmC::getClassKey()), false); }

m3dDocumentC m3dGeomOpBaseC::getDocument() const {
  metaTreePtrT document = findAttr(m3dPartC::getClassKey());
  // "PART" wins when a node holds both, and the lookup creates neither.
  if (!document) document = findAttr(m3dAsmC::getClassKey());
  return m3dDocumentC(document, false);
}

void m3dGeomOpBaseC::setDocument(metaTreePtrT node, int32_t copy) const {
  if (!isValidObj()) return;
  // Without a held document this is null, and the steps below reduce to a plain insert.
  const metaTreePtrT old = getDocument().getThis();
  // Releasing the old document would free a node that lies inside it: copy it first, or, without
  // a copy, leave the tree as it is.
  const bool inside = old && node && isWithin(node, old);
  if (inside && !copy) return;
  metaTreePtrT put = node;
  // The copy has to be made before the release below, while a node inside the old document still
  // exists. A null node skips this and the insert, so the call just removes the held document.
  if (node && copy) put = metaObjectC(node, false).dup(1, 1);
  if (old) {
    metaObjectC released(old, false);
    (void)released.unlink(true);
  }
  if (put) (void)insertAttr(nullptr, nullptr, put, 0);
}

mzComStringC m3dGeomOpBaseC::getDocumentName() const {
  const m3dDocumentC document = getDocument();
  if (!document.isValidObj()) return mzComStringC();
  return document.getName(ATTRVALUEREF);
}

mObjMatrix4x4C m3dGeomOpBaseC::getMatrixItem() const {
  return mObjMatrix4x4C(getSafeAttr(mObjMatrix4x4C::getClassKey()), false);
}

matrixC4x4<double> m3dGeomOpBaseC::getMatrix() const { return getMatrixItem().get(ATTRVALUEREF); }

void m3dGeomOpBaseC::scaleMatrix(double factor) const {
  if (!isValidObj()) return;
  matrixC4x4<double> matrix = getMatrix();
  // Elements 12 to 14 are the translation: (10, 0, 5) times 2 becomes (20, 0, 10), with the axes
  // unchanged. If "MAT" didn't hold 16 numbers, the identity is what gets written back.
  for (int32_t k = 12; k < 15; ++k) matrix[k] *= factor;
  getMatrixItem().set(matrix);
}

void m3dGeomOpBaseC::transformMatrix(const matrixC4x4<double>& matrix) const {
  if (!isValidObj()) return;
  getMatrixItem().set(matrixC4x4<double>::applyThen(getMatrix(), matrix));
}

m3dGeomOpBaseC* m3dGeomOpBaseC::findPrototype(const mzComStringC& name) {
  // The cast also gives null for a prototype that is registered under name but isn't a geometric
  // class.
  return dynamic_cast<m3dGeomOpBaseC*>(::findPrototype(metaRegistry3dObjects, name));
}
