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
#include "QuilMetaApi/metaView.h"

// Both bases view the one shared node. Built over a node, the view makes sure the node carries
// its checksum element "MOCRC" (created empty when missing); the copy forms create nothing.
class m3dDocAttrC : public metaViewT<m3dDocAttrC, m3dBaseObjC, mDocumentAttrC> {
 public:
  using metaViewT::metaViewT;
  m3dDocAttrC() = default;
  m3dDocAttrC(metaTreePtrT node, bool owns);
  m3dDocAttrC(const m3dDocAttrC& other) : metaObjectVirtualDataBaseC(other, -1), metaViewT(other, -1) {}
  m3dDocAttrC& operator=(const m3dDocAttrC& other) {
    assign(other);
    return *this;
  }
  ~m3dDocAttrC() override = default;
};

class m3dPartAttrC : public metaViewT<m3dPartAttrC, m3dDocAttrC> {
 public:
  static constexpr const char* classKey = "PARTATTR";
  using metaViewT::metaViewT;

  // "IGNSECVIEWCUT", the integer that keeps the part out of section cuts; defaultValue when it
  // holds none (the element is created empty when missing).
  int32_t getIgnoreSectionViewCut(int32_t defaultValue) const;
};

class m3dAsmAttrC : public metaViewT<m3dAsmAttrC, m3dDocAttrC> {
 public:
  static constexpr const char* classKey = "ASMATTR";
  using metaViewT::metaViewT;
};

class m3dDocPrefsC : public metaViewT<m3dDocPrefsC, mDocumentPrefsC> {
 public:
  // The class tests of the 3D views answer 1 or 0.
  using classTestT = int32_t;
  using metaViewT::metaViewT;
};

class m3dPartDocPrefsC : public metaViewT<m3dPartDocPrefsC, m3dDocPrefsC> {
 public:
  static constexpr const char* classKey = "PARTPREFS";
  using metaViewT::metaViewT;
};

class m3dAsmDocPrefsC : public metaViewT<m3dAsmDocPrefsC, m3dDocPrefsC> {
 public:
  static constexpr const char* classKey = "ASMPREFS";
  using metaViewT::metaViewT;
};

class m3dBoundingBoxC : public metaViewT<m3dBoundingBoxC, m3dGeomOpBaseC> {
 public:
  static constexpr const char* classKey = "BBOX3D";
  using metaViewT::metaViewT;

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
