/*
 * Keeps the geometry of a mesh part consistent when its unit changes or a matrix is applied. A
 * unit change is turned into a uniform scaling matrix and sent through transf, which handles
 * points, normals and box; the threads are then scaled by the same matrix. The new unit is
 * recorded last.
 */
#include "QuilMetaApi/mesh/mMeshPart.h"

#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/mesh/mMeshEdgeInfo.h"
#include "QuilMetaApi/mesh/mMeshLists.h"
#include "QuilMetaApi/mesh/mMeshPatch.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

// The image of direction under the axes of matrix, scaled to length 1; (0, 0, 0) when the image
// has no length, so that no NaN reaches the document.
vectorC3d<double> unitImage(const matrixC4x4<double>& matrix, const vectorC3d<double>& direction) {
  // Rows 0 to 2 are the images of the axes; the translation is left out because a direction has no
  // position. With row 0 = (0, 1, 0), the direction (1, 0, 0) becomes (0, 1, 0).
  const vectorC3d<double> image =
      matrix.getRow(0) * direction.x + matrix.getRow(1) * direction.y + matrix.getRow(2) * direction.z;
  const double length = image.length();
  return length > 0.0 ? image.scaled(1.0 / length) : vectorC3d<double>();
}

}  // namespace

mMeshPartPrefsC mMeshPartC::getPartPrefs() const { return childView<mMeshPartPrefsC>(); }
mMeshPartPointsC mMeshPartC::getPoints() const { return childView<mMeshPartPointsC>(); }
mMeshPartNormalsC mMeshPartC::getNormals() const { return childView<mMeshPartNormalsC>(); }
mMeshPatchesC mMeshPartC::getMeshPatches() const { return childView<mMeshPatchesC>(); }
mMeshPartDocAttrC mMeshPartC::getPartAttr() const { return childView<mMeshPartDocAttrC>(); }
mMeshPartEdgeInfoC mMeshPartC::getEdgeInfo() const { return childView<mMeshPartEdgeInfoC>(); }

int32_t mMeshPartC::getColor(attrStateE& state) const {
  return metaObjIntC(getSafeAttr(mzComStringC("COLOR")), false).get(state);
}

void mMeshPartC::changeUnitBase(double unit, int32_t /*flag: parts hold no member documents*/) const {
  if (unit == 0.0) return;
  const mMeshPartPrefsC prefs = getPartPrefs();
  double old = prefs.getUnitBase(ATTRVALUEREF);
  // A stored unit of 0 counts as 1, which also keeps the factor below from becoming 0.
  if (old == 0.0) old = 1.0;
  if (unit == old) return;
  // From unit 1 to unit 10 the factor is 0.1, so a coordinate of 50 becomes 5.
  const double f = old / unit;
  matrixC4x4<double> scale = matrixC4x4<double>::identity();
  scale[0] = scale[5] = scale[10] = f;
  transf(scale);
  // The threads belong to the same coordinates as the points.
  transfThreads(scale);
  // With the unit recorded, a second call for the same unit returns early instead of scaling
  // again.
  prefs.setUnitBase(unit);
}

void mMeshPartC::transf(const matrixC4x4<double>& matrix) const {
  getPoints().transf(matrix);
  for (metaTreePtrT child = metaops::firstChild(getNormals().getThis()); child;
       child = metaops::nextSibling(child)) {
    const metaObjPoint3dC normal(child, false);
    normal.set(unitImage(matrix, normal.get(ATTRVALUEREF)));
  }
  getMeshSize().transf(matrix);
}
