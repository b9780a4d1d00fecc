#include "QuilMetaApi/m3d/m3dCustomDim.h"

#include "QuilMetaApi/metaClassRegistry.h"

void m3dCustomDimBaseC::renameConnectionPoint(const mzComStringC& oldRef, const mzComStringC& newRef) const {
  metaForwardOrElse(
      metaRegistry3dCustomDims, *this,
      [&](const m3dCustomDimBaseC& prototype) { prototype.renameConnectionPoint(oldRef, newRef); }, [] {});
}

m3dCustomDimBaseC* m3dCustomDimBaseC::findPrototype(const mzComStringC& name) {
  return dynamic_cast<m3dCustomDimBaseC*>(::findPrototype(metaRegistry3dCustomDims, name));
}
