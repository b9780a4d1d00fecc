#include "QuilMetaApi/mesh/mMeshAsm.h"
#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/mesh/mMeshPart.h"
#include "QuilMetaApi/mesh/mMeshSize.h"

namespace {

// The translation of a matrix element times factor; an element that does not hold sixteen numbers
// reads as the identity, so it is written back as sixteen values either way.
void scaleTranslationOf(const metaObjMatrix4x4C& element, double factor) {
  matrixC4x4<double> matrix = element.get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  for (int32_t k = 12; k < 15; ++k) matrix[k] *= factor;
  element.set(matrix);
}

// The corners of the box a document has stored, read without adding anything to the document
// (a single missing corner reads as the origin); false without document or without either corner.
bool storedBox(const mMeshDocC& doc, vectorC3d<double>& a, vectorC3d<double>& b) {
  const mMeshSizeC size(doc.findAttr(mMeshSizeC::getClassKey()), false);
  if (!size.hasMinPk() && !size.hasMaxPk()) return false;
  a = mMeshSizeMinPkC(size.findAttr(mMeshSizeMinPkC::getClassKey()), false)
          .get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  b = mMeshSizeMaxPkC(size.findAttr(mMeshSizeMaxPkC::getClassKey()), false)
          .get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  return true;
}

}  // namespace

// ---- members

mObjMatrix4x4C mMeshMemberC::getMatrixItem() const { return childView<mObjMatrix4x4C>(); }

mMemberExplosionMatrixC mMeshMemberC::getExplosionMatrix() const {
  return childView<mMemberExplosionMatrixC>();
}

matrixC4x4<double> mMeshMemberC::getMatrix() const { return getMatrixItem().get(ATTRVALUEREF); }

void mMeshMemberC::setMatrix(const matrixC4x4<double>& matrix) const { getMatrixItem().set(matrix); }

bool mMeshMemberC::hasAsm() const { return hasAttr(mMeshAsmC::getClassKey()); }

bool mMeshMemberC::hasPart() const { return hasAttr(mMeshPartC::getClassKey()); }

mMeshDocC mMeshMemberC::getDocument() const {
  if (hasAsm()) return mMeshDocC(findAttr(mMeshAsmC::getClassKey()), false);
  if (hasPart()) return mMeshDocC(findAttr(mMeshPartC::getClassKey()), false);
  return mMeshDocC();
}

// ---- assembly

mMeshAsmPrefsC mMeshAsmC::getAsmPrefs() const { return childView<mMeshAsmPrefsC>(); }

mMeshMembersC mMeshAsmC::getMembers() const { return childView<mMeshMembersC>(); }

mMeshAsmDocAttrC mMeshAsmC::getAsmAttr() const { return childView<mMeshAsmDocAttrC>(); }

void mMeshAsmC::changeUnitBase(double unit, int32_t flag) const {
  if (unit == 0.0) return;
  const mMeshAsmPrefsC prefs = getAsmPrefs();
  double old = prefs.getUnitBase(ATTRVALUEREF);
  if (old == 0.0) old = 1.0;
  const double f = old / unit;
  matrixC4x4<double> scale = matrixC4x4<double>::identity();
  scale[0] = scale[5] = scale[10] = f;
  const bool changes = unit != old;

  // A member document that is an assembly re-points the shared prototype, which may be this very
  // object, until its own call returns: everything this loop needs of this node is taken first.
  const mMeshMembersC members = getMembers();
  const mMeshSizeC size = getMeshSize();
  const int32_t n = members.countItems();
  for (int32_t i = 0; i < n; ++i) {
    const mMeshMemberC member = members.getItem(i);
    if (changes) {
      scaleTranslationOf(member.getMatrixItem(), f);
      scaleTranslationOf(member.getExplosionMatrix(), f);
    }
    // Converted by its own unit, also when the assembly already has the requested one.
    member.getDocument().changeUnitBase(unit, flag);
  }
  size.transf(scale);
  if (changes) prefs.setUnitBase(unit);
}

void mMeshAsmC::transf(const matrixC4x4<double>& matrix) const {
  getMeshSize().transf(matrix);
  const mMeshMembersC members = getMembers();
  const int32_t n = members.countItems();
  for (int32_t i = 0; i < n; ++i) {
    const mMeshMemberC member = members.getItem(i);
    member.setMatrix(matrixC4x4<double>::applyThen(member.getMatrix(), matrix));
  }
}

void mMeshAsmC::calcMeshSize() const {
  vectorC3d<double> lo(1e10, 1e10, 1e10);
  vectorC3d<double> hi(-1e10, -1e10, -1e10);
  const mMeshMembersC members = getMembers();
  const int32_t n = members.countItems();
  for (int32_t i = 0; i < n; ++i) {
    const mMeshMemberC member = members.getItem(i);
    vectorC3d<double> a, b;
    if (!storedBox(member.getDocument(), a, b)) continue;
    // All eight corners: a turn that is no multiple of 90 degrees moves the extremes off the two
    // stored corners.
    mMeshSizeC::extendByMappedBox(a, b, member.getMatrix(), lo, hi);
  }
  const mMeshSizeC size = getMeshSize();
  size.getMinPkItem().set(lo);
  size.getMaxPkItem().set(hi);
}
