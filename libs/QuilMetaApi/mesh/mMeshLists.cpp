/*
 * Reads and writes the numbered points and integer values of a mesh part, with fallbacks for
 * numbers that lead nowhere.
 */
#include "QuilMetaApi/mesh/mMeshLists.h"

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

void mMeshPointListC::ensurePoints(int32_t n) const { ensureItemsOfClass(mObjPoint3dC::getClassKey(), n); }

void mMeshPointListC::setPoint(int32_t n, const vectorC3d<double>& point) const { getItem(n).set(point); }

void mMeshPointListC::setPointPair(const vectorC3d<double>& first, const vectorC3d<double>& second) const {
  ensurePoints(2);
  setPoint(0, first);
  setPoint(1, second);
}

void mMeshPointListC::getPointPair(vectorC3d<double>& first, vectorC3d<double>& second) const {
  first = pointAt(0);
  second = pointAt(1);
}

vectorC3d<double> mMeshPointListC::pointAt(int32_t n) const {
  // A negative number is answered here as the origin and does not reach the list.
  return n < 0 ? vectorC3d<double>() : getItem(n).get(ATTRVALUEREF);
}

int32_t mMeshNumberListC::getItem(int32_t index, attrStateE& state) const {
  state = attrFound;
  metaTreePtrT node = index < 0 ? nullptr : getItemNode(index);
  if (!node) {
    // The returned 0 is also a valid point number, so state is what tells a missing value from a
    // stored 0.
    state = attrNotFound;
    return 0;
  }
  return metaNumberToInt(metavalue::viewOpsT<metavalue::kindE::number>::readNode(node, state));
}
