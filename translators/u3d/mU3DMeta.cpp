/*
 * Creates the U3DMETA element and fills its children through views; create() hands out a view that
 * does not own the element, so its holder must see to that.
 */
#include "mU3DMeta.h"

#include "QuilMetaApi/metaObjValue.h"

mU3DMetaC mU3DMetaC::create() {
  const metaObjectC made = metaObjectVirtualDataBaseC::create(getClassKey(), false);
  return mU3DMetaC(made.getThis(), false);
}

void mU3DMetaC::setFileName(const mzComStringC& path) const {
  metaObjStrC(getSafeAttr(mzComStringC("FILENAME")), false).set(path);
}

mU3DBoxMinC mU3DMetaC::getBoxMin() const { return metaChildView<mU3DBoxMinC>(*this); }

mU3DBoxMaxC mU3DMetaC::getBoxMax() const { return metaChildView<mU3DBoxMaxC>(*this); }
