/*
 * Gives an attribute block its checksum child as soon as a view is built over the node, and moves
 * a bounding box with its model by scaling or transforming its point list.
 */
#include "QuilMetaApi/m3d/m3dDocAttr.h"

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaObjectCRC.h"

m3dDocAttrC::m3dDocAttrC(metaTreePtrT node, bool owns) : metaViewT(node, owns) {
  (void)getSafeAttr(metaObjectCRCC::getClassKey());
}

int32_t m3dBoundingBoxC::scale(double factor) const {
  getPoints().scale(factor);
  return 1;
}

int32_t m3dBoundingBoxC::transform(const matrixC4x4<double>& matrix) const {
  if (hasPoints()) getPoints().transf(matrix);
  return 1;
}

mObjPoints3dC m3dBoundingBoxC::getPoints() const {
  return mObjPoints3dC(getSafeAttr(mObjPoints3dC::getClassKey()), false);
}

int32_t m3dBoundingBoxC::hasPoints() const { return hasAttr(mObjPoints3dC::getClassKey()) ? 1 : 0; }

int32_t m3dPartAttrC::getIgnoreSectionViewCut(int32_t defaultValue) const {
  attrStateE state = attrNotFound;
  const int32_t value = metaObjIntC(getSafeAttr(mzComStringC("IGNSECVIEWCUT")), false).get(state);
  // Only the state decides: a stored 0 is a found value and is returned as 0, not replaced by the
  // default.
  return state == attrFound ? value : defaultValue;
}
