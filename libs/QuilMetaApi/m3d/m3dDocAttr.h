// The three blocks a 3D part or assembly carries beside its geometry: the attribute block
// ("PARTATTR" / "ASMATTR"), the preference block ("PARTPREFS" / "ASMPREFS", the length unit) and
// the bounding box ("BBOX3D", corner points that scale and transform with the model). The blocks
// add only their class keys to the document-independent bases; the bounding box is a geometric
// object with its own scale and transform, registered under "BBOX3D" in the geometric registry.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/metaObjPointList.h"

// Both bases view the one shared node. Built over a node, the view makes sure the node carries
// its checksum element "MOCRC" (created empty when missing); the copy forms create nothing.
class m3dDocAttrC : public m3dBaseObjC, public mDocumentAttrC {
 public:
  m3dDocAttrC() = default;
  m3dDocAttrC(metaTreePtrT node, bool owns);
  m3dDocAttrC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dBaseObjC(other, ownership), mDocumentAttrC(other, ownership) {}
  m3dDocAttrC(const m3dDocAttrC& other)
      : metaObjectVirtualDataBaseC(other, -1), m3dBaseObjC(other, -1), mDocumentAttrC(other, -1) {}
  m3dDocAttrC& operator=(const m3dDocAttrC& other) {
    assign(other);
    return *this;
  }
  ~m3dDocAttrC() override = default;
};

class m3dPartAttrC : public m3dDocAttrC {
 public:
  using m3dDocAttrC::m3dDocAttrC;
  m3dPartAttrC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARTATTR"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAsmAttrC : public m3dDocAttrC {
 public:
  using m3dDocAttrC::m3dDocAttrC;
  m3dAsmAttrC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ASMATTR"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dDocPrefsC : public mDocumentPrefsC {
 public:
  using mDocumentPrefsC::mDocumentPrefsC;
  m3dDocPrefsC() = default;
};

class m3dPartDocPrefsC : public m3dDocPrefsC {
 public:
  using m3dDocPrefsC::m3dDocPrefsC;
  m3dPartDocPrefsC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARTPREFS"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAsmDocPrefsC : public m3dDocPrefsC {
 public:
  using m3dDocPrefsC::m3dDocPrefsC;
  m3dAsmDocPrefsC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ASMPREFS"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dBoundingBoxC : public m3dGeomOpBaseC {
 public:
  using m3dGeomOpBaseC::m3dGeomOpBaseC;
  m3dBoundingBoxC() = default;
  static mzComStringC getClassKey() { return mzComStringC("BBOX3D"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }

  // Every number of every child of "POINTS3D" (created when missing) times factor; answers 1.
  int32_t scale(double factor) const override;
  // Every child of "POINTS3D" replaced by (x, y, z, 1)·matrix, a child that is no point of three
  // numbers by the translation; nothing without "POINTS3D". Answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;

  // The child "POINTS3D", created when missing.
  mObjPoints3dC getPoints() const;
  // Whether the node has a "POINTS3D" child; creates nothing.
  int32_t hasPoints() const;
};
