// The edge information of a mesh part.
#pragma once

#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/mesh/mMeshLists.h"
#include "QuilMetaApi/metaView.h"

// The edge information lists; carried unchanged, their meaning is the readers' affair.
class mMeshPartEdgePointIndexFixedC : public metaViewT<mMeshPartEdgePointIndexFixedC, mMeshNumberListC> {
 public:
  static constexpr const char* classKey = "MEPIF";
  using metaViewT::metaViewT;
};

class mMeshPartEdgePointIndexRoundC : public metaViewT<mMeshPartEdgePointIndexRoundC, mMeshNumberListC> {
 public:
  static constexpr const char* classKey = "MEPIR";
  using metaViewT::metaViewT;
};

class mMeshPartEdgeInfoC : public metaViewT<mMeshPartEdgeInfoC, mMesh3dBaseC> {
 public:
  static constexpr const char* classKey = "MESHPARTEI";
  using metaViewT::metaViewT;

  mMeshPartEdgePointIndexFixedC getEdgePointIndexFixed() const;
  mMeshPartEdgePointIndexRoundC getEdgePointIndexRound() const;
  // The names the exporters use for the same two lists.
  mMeshPartEdgePointIndexFixedC getFixedEdges() const { return getEdgePointIndexFixed(); }
  mMeshPartEdgePointIndexRoundC getRoundEdges() const { return getEdgePointIndexRound(); }
};
