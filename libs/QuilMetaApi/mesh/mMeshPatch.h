// The faces of a mesh part.
#pragma once

#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/mesh/mMeshLists.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"

class mMeshPatchesC;
class mMeshPartC;

// One face "MESHPATCH": its corner numbers and its normal numbers.
class mMeshPatchC : public metaViewT<mMeshPatchC, mMesh3dBaseC> {
 public:
  static constexpr const char* classKey = "MESHPATCH";
  using metaViewT::metaViewT;

  mMeshPointNumbersC getPointNumbers() const;
  mMeshNormalNumbersC getNormalNumbers() const;
  // The face list that holds this face (its parent element).
  mMeshPatchesC getPatches() const;

  // The unit normal of the first triangle, turned to the side of the reference normal (the first
  // normal number); (0, 0, 0) for a degenerate triangle.
  vectorC3d<double> getNormal() const;
  // The same over the given lists of the part, whose child caches serve all faces of a loop.
  vectorC3d<double> getNormal(const mMeshPartPointsC& points, const mMeshPartNormalsC& normals) const;
};

class mMeshPatchesC
    : public metaViewT<mMeshPatchesC, mMesh3dBaseC, metaObjKeyContainerTemplateC<mMeshPatchC>> {
 public:
  static constexpr const char* classKey = "MESHPATCHES";
  using metaViewT::metaViewT;

  // The part that holds this face list (its parent element).
  mMeshPartC getPart() const;
};
