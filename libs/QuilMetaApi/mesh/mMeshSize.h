// The bounding box of a mesh document.
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaView.h"

class mMeshSizeMinPkC : public metaViewT<mMeshSizeMinPkC, metaObjPoint3dC> {
 public:
  static constexpr const char* classKey = "MINPK";
  using metaViewT::metaViewT;
};

class mMeshSizeMaxPkC : public metaViewT<mMeshSizeMaxPkC, metaObjPoint3dC> {
 public:
  static constexpr const char* classKey = "MAXPK";
  using metaViewT::metaViewT;
};

// The bounding box "MESHSIZE" with the corners "MINPK" and "MAXPK".
class mMeshSizeC : public metaViewT<mMeshSizeC, mMesh3dBaseC> {
 public:
  static constexpr const char* classKey = "MESHSIZE";
  using metaViewT::metaViewT;

  mMeshSizeMinPkC getMinPkItem() const;
  mMeshSizeMaxPkC getMaxPkItem() const;
  // The corner; a missing one reads as the origin (and is added).
  vectorC3d<double> getMinPk() const;
  vectorC3d<double> getMaxPk() const;
  // The corner exists; nothing is added.
  bool hasMinPk() const;
  bool hasMaxPk() const;

  // The box that holds the eight mapped corners of this box; a box without either corner is left
  // as it is (a single missing corner reads as the origin).
  void transf(const matrixC4x4<double>& matrix) const;
  // Extends this box by the corners the other box has; an other box without corners adds
  // nothing, and the other box is never changed.
  void add(const mMeshSizeC& other) const;

  // Extends lo and hi, component by component, to hold the eight corners of the box spanned by a
  // and b mapped by matrix as points.
  static void extendByMappedBox(const vectorC3d<double>& a, const vectorC3d<double>& b,
                                const matrixC4x4<double>& matrix, vectorC3d<double>& lo,
                                vectorC3d<double>& hi);
};
