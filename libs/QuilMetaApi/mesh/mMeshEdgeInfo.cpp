/*
 * Gives access to the two edge number lists as borrowing child views.
 */
#include "QuilMetaApi/mesh/mMeshEdgeInfo.h"

mMeshPartEdgePointIndexFixedC mMeshPartEdgeInfoC::getEdgePointIndexFixed() const {
  return childView<mMeshPartEdgePointIndexFixedC>();
}
mMeshPartEdgePointIndexRoundC mMeshPartEdgeInfoC::getEdgePointIndexRound() const {
  return childView<mMeshPartEdgePointIndexRoundC>();
}
