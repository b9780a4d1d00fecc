/*
 * Computes a face's unit normal from its first three corner numbers, which index the point list of
 * the part two levels up.
 */
#include "QuilMetaApi/mesh/mMeshPatch.h"

#include "QuilMetaApi/mesh/mMeshLists.h"
#include "QuilMetaApi/mesh/mMeshPart.h"

namespace {

vectorC3d<double> unitOrZero(const vectorC3d<double>& v) {
  // The length test avoids a division by zero.
  const double length = v.length();
  return length > 0.0 ? v.scaled(1.0 / length) : vectorC3d<double>();
}

}  // namespace

mMeshPointNumbersC mMeshPatchC::getPointNumbers() const { return childView<mMeshPointNumbersC>(); }
mMeshNormalNumbersC mMeshPatchC::getNormalNumbers() const { return childView<mMeshNormalNumbersC>(); }
mMeshPatchesC mMeshPatchC::getPatches() const { return mMeshPatchesC(getParent(), false); }
mMeshPartC mMeshPatchesC::getPart() const { return mMeshPartC(getParent(), false); }

vectorC3d<double> mMeshPatchC::getNormal() const {
  const mMeshPartC part = getPatches().getPart();
  return getNormal(part.getPoints(), part.getNormals());
}

vectorC3d<double> mMeshPatchC::getNormal(const mMeshPartPointsC& points,
                                         const mMeshPartNormalsC& normals) const {
  const mMeshPointNumbersC corners = getPointNumbers();
  attrStateE state = attrFound;
  // A missing corner number reads as 0. With fewer than two numbers the second and third corners
  // coincide and the result is (0, 0, 0).
  const vectorC3d<double> p0 = points.pointAt(corners.getItem(0, state));
  const vectorC3d<double> p1 = points.pointAt(corners.getItem(1, state));
  const vectorC3d<double> p2 = points.pointAt(corners.getItem(2, state));
  const vectorC3d<double> n = unitOrZero((p1 - p0).cross(p2 - p0));
  const vectorC3d<double> reference = normals.pointAt(getNormalNumbers().getItem(0, state));
  // Corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1); a reference of (0, 0, -1) makes the
  // dot product -1 and flips it. A missing reference normal reads as the origin, so the corner
  // order decides.
  return n.dot(reference) < 0.0 ? vectorC3d<double>() - n : n;
}
