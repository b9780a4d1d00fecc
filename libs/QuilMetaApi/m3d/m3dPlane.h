// Planes of a part ("PLANE" feature items): basic, offset, absolute and rotated planes.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/metaObjContainer.h"

class m3dPlaneC : public m3dFeatGenC {
 public:
  using m3dFeatGenC::m3dFeatGenC;
  m3dPlaneC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PLANE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dBasicPlaneC : public m3dPlaneC {
 public:
  using m3dPlaneC::m3dPlaneC;
  m3dBasicPlaneC() = default;
};

class m3dOffsetPlaneC : public m3dPlaneC {
 public:
  using m3dPlaneC::m3dPlaneC;
  m3dOffsetPlaneC() = default;
};

class m3dAbsPlaneC : public m3dPlaneC {
 public:
  using m3dPlaneC::m3dPlaneC;
  m3dAbsPlaneC() = default;
};

class m3dRotPlaneC : public m3dPlaneC {
 public:
  using m3dPlaneC::m3dPlaneC;
  m3dRotPlaneC() = default;
};

class m3dOffsetPlaneParamC : public metaObjListContainerC {
 public:
  using metaObjListContainerC::metaObjListContainerC;
  m3dOffsetPlaneParamC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARAM"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dRotPlaneParamC : public metaObjListContainerC {
 public:
  using metaObjListContainerC::metaObjListContainerC;
  m3dRotPlaneParamC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARAM"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};
