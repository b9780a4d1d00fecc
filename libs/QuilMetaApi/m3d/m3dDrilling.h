// Drilling features ("DRILLING") and their history ("HISTORY": the sketch and the body feature
// that form the hole).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dFeature.h"

class m3dFeatDrillingC : public m3dFeatGenC {
 public:
  using m3dFeatGenC::m3dFeatGenC;
  m3dFeatDrillingC() = default;
  static mzComStringC getClassKey() { return mzComStringC("DRILLING"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dFeatDrillingHistoryC : public m3dFeatureBaseCollectionC {
 public:
  using m3dFeatureBaseCollectionC::m3dFeatureBaseCollectionC;
  m3dFeatDrillingHistoryC() = default;
  static mzComStringC getClassKey() { return mzComStringC("HISTORY"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};
