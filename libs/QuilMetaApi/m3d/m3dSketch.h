// Sketches and their placement: the common sketch view m3dSketchBaseC, the sketch feature
// ("SKETCH", a sketch and a feature item at once), cosmetic sketches ("COSSKETCH") and their
// container ("COSDRAW"), and the placement on a face or plane ("SKETCHON").
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjValue.h"

// The geometric base is virtual, as for m3dFeatGenC, so that m3dSketchC is one m3dGeomOpBaseC.
class m3dSketchBaseC : public virtual m3dGeomOpBaseC {
 public:
  m3dSketchBaseC() = default;
  m3dSketchBaseC(metaTreePtrT node, bool owns) : m3dGeomOpBaseC(node, owns) { setNodeIfEmpty(node, owns); }
  m3dSketchBaseC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dGeomOpBaseC(other, ownership) {
    attachFrom(other, ownership);
  }
};

// Both parts view the same node.
class m3dSketchC : public m3dSketchBaseC, public m3dFeatGenC {
 public:
  m3dSketchC() = default;
  m3dSketchC(metaTreePtrT node, bool owns) : m3dSketchBaseC(node, owns), m3dFeatGenC(node, owns) {}
  m3dSketchC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dSketchBaseC(other, ownership), m3dFeatGenC(other, ownership) {}
  static mzComStringC getClassKey() { return mzComStringC("SKETCH"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  using m3dFeatGenC::findPrototype;

  // Both branches bring scale and transform; the sketch answers as one object, dispatched by its
  // element name until the sketch's own versions are built.
  int32_t scale(double factor) const override { return m3dGeomOpBaseC::scale(factor); }
  int32_t transform(const matrixC4x4<double>& matrix) const override {
    return m3dGeomOpBaseC::transform(matrix);
  }
};

// A cosmetic sketch: drawn, not built into a body.
class m3dCosSketchC : public m3dSketchBaseC {
 public:
  using m3dSketchBaseC::m3dSketchBaseC;
  m3dCosSketchC() = default;
  static mzComStringC getClassKey() { return mzComStringC("COSSKETCH"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// A cosmetic sketch handed out by the collectors.
class m3dCosSketchRetC : public m3dCosSketchC {
 public:
  using m3dCosSketchC::m3dCosSketchC;
  m3dCosSketchRetC() = default;
};

// Where a sketch lies: on a face or on a plane.
class m3dSketchOnC : public m3dGeomOpBaseC {
 public:
  using m3dGeomOpBaseC::m3dGeomOpBaseC;
  m3dSketchOnC() = default;
  static mzComStringC getClassKey() { return mzComStringC("SKETCHON"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dSketchOnFaceParamC : public m3dBaseObjC {
 public:
  using m3dBaseObjC::m3dBaseObjC;
  m3dSketchOnFaceParamC() = default;
  static mzComStringC getClassKey() { return mzComStringC("FACE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// The name of the plane a sketch lies on.
class m3dSketchOnPlaneParamC : public metaObjStrC {
 public:
  using metaObjStrC::metaObjStrC;
  m3dSketchOnPlaneParamC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PLANE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// The cosmetic sketches of a part.
class m3dCosmeticDrawsC : public metaObjKeyContainerTemplateC<m3dCosSketchC>, public m3dGeomOpBaseC {
 public:
  m3dCosmeticDrawsC() = default;
  m3dCosmeticDrawsC(metaTreePtrT node, bool owns)
      : metaObjKeyContainerTemplateC<m3dCosSketchC>(node, owns), m3dGeomOpBaseC(node, owns) {}
  m3dCosmeticDrawsC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjKeyContainerTemplateC<m3dCosSketchC>(other, ownership), m3dGeomOpBaseC(other, ownership) {}
  static mzComStringC getClassKey() { return mzComStringC("COSDRAW"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};
