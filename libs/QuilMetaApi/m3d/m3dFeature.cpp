#include "QuilMetaApi/m3d/m3dFeature.h"

#include "QuilMetaApi/metaClassRegistry.h"

int32_t m3dFeatGenC::collectDrillings(drillingRecordList& records) const {
  return metaForwardToPrototype(metaRegistry3dFeatures, *this, 0, [&](const m3dFeatGenC& prototype) {
    return prototype.collectDrillings(records);
  });
}

int32_t m3dFeatGenC::getBooleanType() const {
  return metaForwardToPrototype(metaRegistry3dFeatures, *this, 2,
                                [](const m3dFeatGenC& prototype) { return prototype.getBooleanType(); });
}

int32_t m3dFeatGenC::resolve() const {
  return metaForwardToPrototype(metaRegistry3dFeatures, *this, 1,
                                [](const m3dFeatGenC& prototype) { return prototype.resolve(); });
}

int32_t m3dFeatGenC::collectReferences(m3dNameListT& names) const {
  return metaForwardToPrototype(metaRegistry3dFeatures, *this, 1, [&](const m3dFeatGenC& prototype) {
    return prototype.collectReferences(names);
  });
}

m3dFeatGenC* m3dFeatGenC::findPrototype(const mzComStringC& name) {
  return dynamic_cast<m3dFeatGenC*>(::findPrototype(metaRegistry3dFeatures, name));
}
