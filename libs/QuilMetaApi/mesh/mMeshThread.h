// The threads of a mesh part: axes with a diameter.
#pragma once

#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaView.h"

class mMeshPartThreadStartPointC : public metaViewT<mMeshPartThreadStartPointC, metaObjPoint3dC> {
 public:
  static constexpr const char* classKey = "MPTS";
  using metaViewT::metaViewT;
};

class mMeshPartThreadEndPointC : public metaViewT<mMeshPartThreadEndPointC, metaObjPoint3dC> {
 public:
  static constexpr const char* classKey = "MPTE";
  using metaViewT::metaViewT;
};

// One thread "MESHPARTTHR": the axis from "MPTS" to "MPTE" and the diameter "MPTD".
class mMeshPartThreadC : public metaViewT<mMeshPartThreadC, mMesh3dBaseC> {
 public:
  static constexpr const char* classKey = "MESHPARTTHR";
  using metaViewT::metaViewT;

  mMeshPartThreadStartPointC getStartPoint() const;
  mMeshPartThreadEndPointC getEndPoint() const;
  double getDiameter(attrStateE& state) const;
  void setDiameter(double diameter) const;

  // Both axis points mapped as points, the diameter scaled by the length of the x axis's image.
  void transf(const matrixC4x4<double>& matrix) const;
};

class mMeshPartThreadsC
    : public metaViewT<mMeshPartThreadsC, metaObjKeyContainerTemplateC<mMeshPartThreadC>> {
 public:
  static constexpr const char* classKey = "MESHPARTTHRS";
  using metaViewT::metaViewT;

  void transf(const matrixC4x4<double>& matrix) const;
};
