// Custom dimensions between connection points of a part. renameConnectionPoint of a plain
// dimension view hands the call to the prototype registered for its element name in the custom
// dimension registry (metaRegistry3dCustomDims) and does nothing without one.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/math/vectorC2d.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaView.h"

class m3dCustomDimBaseC : public metaViewT<m3dCustomDimBaseC, metaObjectC> {
 public:
  // The class tests of the 3D views answer 1 or 0.
  using classTestT = int32_t;
  using metaViewT::metaViewT;

  // Slot 0: replaces the point reference oldRef by newRef.
  virtual void renameConnectionPoint(const mzComStringC& oldRef, const mzComStringC& newRef) const;

  // The prototype registered under name in the custom dimension registry, or null.
  static m3dCustomDimBaseC* findPrototype(const mzComStringC& name);
};

class m3dCustomDimPntRef1C;
class m3dCustomDimPntRef2C;

// A dimension between two points.
class m3dCustomDimP2PC : public metaViewT<m3dCustomDimP2PC, m3dCustomDimBaseC> {
 public:
  using metaViewT::metaViewT;

  // "PNT1" and "PNT2"; the has... members create nothing.
  bool hasPoint1() const;
  m3dCustomDimPntRef1C getPoint1() const;
  bool hasPoint2() const;
  m3dCustomDimPntRef2C getPoint2() const;

  // Each point whose "CONPNT" text is oldRef exactly gets newRef; points without "CONPNT" (or
  // missing points) stay as they are and nothing is created.
  void renameConnectionPoint(const mzComStringC& oldRef, const mzComStringC& newRef) const override;
};

class m3dCustomDimHorizontalC : public metaViewT<m3dCustomDimHorizontalC, m3dCustomDimP2PC> {
 public:
  static constexpr const char* classKey = "HORIZONTAL";
  using metaViewT::metaViewT;
};

class m3dCustomDimVerticalC : public metaViewT<m3dCustomDimVerticalC, m3dCustomDimP2PC> {
 public:
  static constexpr const char* classKey = "VERTICAL";
  using metaViewT::metaViewT;
};

class m3dCustomDimParallelC : public metaViewT<m3dCustomDimParallelC, m3dCustomDimP2PC> {
 public:
  static constexpr const char* classKey = "PARALLEL";
  using metaViewT::metaViewT;
};

class m3dDocumentC;

// A point reference of a dimension: a connection point ("CONPNT": a member path, "@" and the
// connection point's name, or the name alone for one of the document itself) or a point given in
// the dimension's plane ("POINT").
class m3dCustomDimPointRefC : public metaViewT<m3dCustomDimPointRefC, metaObjectC> {
 public:
  // The class tests of the 3D views answer 1 or 0.
  using classTestT = int32_t;
  using metaViewT::metaViewT;

  // "CONPNT"; the getter answers "" and state 0 when it holds no string (and creates nothing).
  bool hasConnPointRef() const;
  mzComStringC getConnPointRef(attrStateE& state = ATTRVALUEREF) const;
  void setConnPointRef(const mzComStringC& reference) const;
  // "POINT", created when missing; hasPoint creates nothing.
  bool hasPoint() const;
  mObjPoint2dC getPoint() const;

  // With "CONPNT": the connection point's origin mapped by its "MAT", then its member's placement
  // in document (the member named by the path, whose "PART" must exist), then view; (x, y) of it.
  // False, point unchanged, when the member, its part or the connection point cannot be found or
  // the member's placement does not reach document. Otherwise with "POINT": its two values ((0, 0)
  // unless it holds two). Else false.
  bool resolvePoint(const m3dDocumentC& document, const matrixC4x4<double>& view,
                    vectorC2d<double>& point) const;
};

class m3dCustomDimPntRef1C : public metaViewT<m3dCustomDimPntRef1C, m3dCustomDimPointRefC> {
 public:
  static constexpr const char* classKey = "PNT1";
  using metaViewT::metaViewT;
};

class m3dCustomDimPntRef2C : public metaViewT<m3dCustomDimPntRef2C, m3dCustomDimPointRefC> {
 public:
  static constexpr const char* classKey = "PNT2";
  using metaViewT::metaViewT;
};
