// Feature patterns ("FEATPATTERN": copies of a base feature at the points of a pattern sketch),
// their base feature record and sketch, and the base feature records of mirrors.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaObjPointList.h"

class m3dFeatPatternC : public m3dFeatGenC {
 public:
  using m3dFeatGenC::m3dFeatGenC;
  m3dFeatPatternC() = default;
  static mzComStringC getClassKey() { return mzComStringC("FEATPATTERN"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// The base feature of a pattern: its name and position.
class m3dFeatPatternBaseFeatC : public m3dGeomOpBaseC {
 public:
  using m3dGeomOpBaseC::m3dGeomOpBaseC;
  m3dFeatPatternBaseFeatC() = default;
  static mzComStringC getClassKey() { return mzComStringC("FPBASEFEAT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// The sketch whose points place the copies of a pattern.
class m3dFeatPatternSketchC : public m3dSketchBaseC {
 public:
  using m3dSketchBaseC::m3dSketchBaseC;
  m3dFeatPatternSketchC() = default;
  static mzComStringC getClassKey() { return mzComStringC("FPSKETCH"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dFeatPatternSketchPointsC : public metaObjListPoint2dContainerC {
 public:
  using metaObjListPoint2dContainerC::metaObjListPoint2dContainerC;
  m3dFeatPatternSketchPointsC() = default;
  static mzComStringC getClassKey() { return mzComStringC("FPSKETCHPOINTS"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// The centre of a circular pattern, in the sketch plane.
class m3dFeatPatternRotCenterPointC : public metaObjPoint2dC {
 public:
  using metaObjPoint2dC::metaObjPoint2dC;
  m3dFeatPatternRotCenterPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("FPSKETCHROTCP"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// One base feature of a mirror.
class m3dFeatMirrorBaseFeatC : public m3dBaseObjC {
 public:
  using m3dBaseObjC::m3dBaseObjC;
  m3dFeatMirrorBaseFeatC() = default;
  static mzComStringC getClassKey() { return mzComStringC("FPBASEFEAT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dFeatMirrorBaseFeatsC : public metaObjKeyContainerTemplateC<m3dFeatMirrorBaseFeatC> {
 public:
  using metaObjKeyContainerTemplateC<m3dFeatMirrorBaseFeatC>::metaObjKeyContainerTemplateC;
  m3dFeatMirrorBaseFeatsC() = default;
  static mzComStringC getClassKey() { return mzComStringC("FPBASEFEATS"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};
