// Mesh part documents: the element "MESHPART" with its points, vertex normals, faces, threads,
// bounding box, preferences, colour and edge information, and the operations that keep such a
// document consistent under a change of unit or a 4x4 transformation.
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/mesh/mMeshEdgeInfo.h"
#include "QuilMetaApi/mesh/mMeshLists.h"
#include "QuilMetaApi/mesh/mMeshPatch.h"
#include "QuilMetaApi/mesh/mMeshSize.h"
#include "QuilMetaApi/mesh/mMeshThread.h"
#include "QuilMetaApi/metaView.h"

class mMeshPartC : public metaViewT<mMeshPartC, mMeshDocC> {
 public:
  static constexpr const char* classKey = "MESHPART";
  using metaViewT::metaViewT;
  static mMeshPartC* newObject() { return new mMeshPartC(); }
  static int32_t getClassLevel() { return 4; }

  mMeshPartPrefsC getPartPrefs() const;
  mMeshPartPointsC getPoints() const;
  mMeshPartNormalsC getNormals() const;
  mMeshPatchesC getMeshPatches() const;
  mMeshPartDocAttrC getPartAttr() const;
  mMeshPartEdgeInfoC getEdgeInfo() const;
  // "COLOR", 0xAARRGGBB.
  int32_t getColor(attrStateE& state) const;

  // Scales points, box and threads by old unit / unit and records unit; nothing for unit 0 or
  // the unit the part already has.
  void changeUnitBase(double unit, int32_t flag) const override;
  // Maps every point child, turns every normal child (renormalised; (0, 0, 0) when its image has
  // length 0) and maps the box; threads are left to transfThreads.
  void transf(const matrixC4x4<double>& matrix) const override;
};
