// The lists of a mesh part: its points and vertex normals, and the number lists of its faces and
// edges.
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaObjPointList.h"
#include "QuilMetaApi/metaView.h"

// The points "MESH3DPKS" and the normals "MESH3DNORS": "POINT3D" children numbered from 0.
class mMeshPointListC : public metaViewT<mMeshPointListC, metaObjListPoint3dContainerC> {
 public:
  using metaViewT::metaViewT;

  // Appends "POINT3D" children until there are at least n.
  void ensurePoints(int32_t n) const;
  // Writes point into the n-th "POINT3D" child, when there is one.
  void setPoint(int32_t n, const vectorC3d<double>& point) const;
  // ensurePoints(2), then points 0 and 1.
  void setPointPair(const vectorC3d<double>& first, const vectorC3d<double>& second) const;
  void getPointPair(vectorC3d<double>& first, vectorC3d<double>& second) const;
  // The n-th point; past the end the origin.
  vectorC3d<double> pointAt(int32_t n) const;
};

class mMeshPartPointsC : public metaViewT<mMeshPartPointsC, mMeshPointListC> {
 public:
  static constexpr const char* classKey = "MESH3DPKS";
  using metaViewT::metaViewT;
};

class mMeshPartNormalsC : public metaViewT<mMeshPartNormalsC, mMeshPointListC> {
 public:
  static constexpr const char* classKey = "MESH3DNORS";
  using metaViewT::metaViewT;
};

// An integer list: the value nodes of the element, each read truncated toward zero.
class mMeshNumberListC : public metaViewT<mMeshNumberListC, metaObjListValContainerT<int32_t>> {
 public:
  using metaViewT::metaViewT;

  // The index-th value; 0 and state not found without an index-th value node.
  int32_t getItem(int32_t index, attrStateE& state) const;
};

class mMeshPointNumbersC : public metaViewT<mMeshPointNumbersC, mMeshNumberListC> {
 public:
  static constexpr const char* classKey = "MPKNRS";
  using metaViewT::metaViewT;
};

class mMeshNormalNumbersC : public metaViewT<mMeshNormalNumbersC, mMeshNumberListC> {
 public:
  static constexpr const char* classKey = "MNORNRS";
  using metaViewT::metaViewT;
};
