/*
 * Maintains an axis-aligned box stored as two optional corners. Reading a corner adds it when
 * missing, so the operations ask which corners exist before they read. New corners are worked out
 * in local variables and written back at the end.
 */
#include "QuilMetaApi/mesh/mMeshSize.h"

#include <algorithm>

mMeshSizeMinPkC mMeshSizeC::getMinPkItem() const { return childView<mMeshSizeMinPkC>(); }
mMeshSizeMaxPkC mMeshSizeC::getMaxPkItem() const { return childView<mMeshSizeMaxPkC>(); }
vectorC3d<double> mMeshSizeC::getMinPk() const { return getMinPkItem().get(ATTRVALUEREF); }
vectorC3d<double> mMeshSizeC::getMaxPk() const { return getMaxPkItem().get(ATTRVALUEREF); }
bool mMeshSizeC::hasMinPk() const { return hasAttr(mMeshSizeMinPkC::getClassKey()); }
bool mMeshSizeC::hasMaxPk() const { return hasAttr(mMeshSizeMaxPkC::getClassKey()); }

void mMeshSizeC::transf(const matrixC4x4<double>& matrix) const {
  if (!hasMinPk() && !hasMaxPk()) return;
  const vectorC3d<double> a = getMinPk();
  const vectorC3d<double> b = getMaxPk();
  // The start values are inverted, so the first mapped corner replaces both.
  vectorC3d<double> lo(1e300, 1e300, 1e300);
  vectorC3d<double> hi(-1e300, -1e300, -1e300);
  extendByMappedBox(a, b, matrix, lo, hi);
  getMinPkItem().set(lo);
  getMaxPkItem().set(hi);
}

void mMeshSizeC::extendByMappedBox(const vectorC3d<double>& a, const vectorC3d<double>& b,
                                   const matrixC4x4<double>& matrix, vectorC3d<double>& lo,
                                   vectorC3d<double>& hi) {
  // Mapping just a and b would not do: turned by 45 degrees about z, the square (0, 0) to (1, 1)
  // has them at x = 0, while its other two corners reach x = -0.707 and 0.707.
  for (int corner = 0; corner < 8; ++corner) {
    // Bits 0, 1 and 2 of corner choose between a and b for x, y and z; corner 5 takes b.x, a.y,
    // b.z.
    const vectorC3d<double> p((corner & 1) ? b.x : a.x, (corner & 2) ? b.y : a.y, (corner & 4) ? b.z : a.z);
    const vectorC3d<double> q = matrix.transformPoint(p);
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
  }
}

void mMeshSizeC::add(const mMeshSizeC& other) const {
  const bool otherLo = other.hasMinPk();
  const bool otherHi = other.hasMaxPk();
  if (!otherLo && !otherHi) return;
  // A missing own corner starts inverted rather than at the origin, which would otherwise be drawn
  // into the box.
  vectorC3d<double> lo = hasMinPk() ? getMinPk() : vectorC3d<double>(1e10, 1e10, 1e10);
  vectorC3d<double> hi = hasMaxPk() ? getMaxPk() : vectorC3d<double>(-1e10, -1e10, -1e10);
  if (otherLo) {
    const vectorC3d<double> o = other.getMinPk();
    lo = {std::min(lo.x, o.x), std::min(lo.y, o.y), std::min(lo.z, o.z)};
  }
  if (otherHi) {
    const vectorC3d<double> o = other.getMaxPk();
    hi = {std::max(hi.x, o.x), std::max(hi.y, o.y), std::max(hi.z, o.z)};
  }
  getMinPkItem().set(lo);
  getMaxPkItem().set(hi);
}
