/*
 * Reaches a mesh document's threads and box as child views, and passes a unit change or mapping to
 * the prototype registered for its element name, doing nothing when there is none to forward to.
 */
#include "QuilMetaApi/mesh/mMeshDocument.h"

#include "QuilMetaApi/mesh/mMeshSize.h"
#include "QuilMetaApi/mesh/mMeshThread.h"
#include "QuilMetaApi/metaClassRegistry.h"

mMeshPartThreadsC mMesh3dBaseC::getThreads() const { return childView<mMeshPartThreadsC>(); }

void mMesh3dBaseC::transfThreads(const matrixC4x4<double>& matrix) const { getThreads().transf(matrix); }

void mMeshDocC::changeUnitBase(double unit, int32_t flag) const {
  metaForwardOrElse(
      metaRegistryMesh, *this, [&](const mMeshDocC& prototype) { prototype.changeUnitBase(unit, flag); },
      [] {});
}

void mMeshDocC::transf(const matrixC4x4<double>& matrix) const {
  metaForwardOrElse(
      metaRegistryMesh, *this, [&](const mMeshDocC& prototype) { prototype.transf(matrix); }, [] {});
}

mMeshSizeC mMeshDocC::getMeshSize() const { return childView<mMeshSizeC>(); }

mMeshDocC* mMeshDocC::findPrototype(const mzComStringC& name) {
  // The leading :: reaches the free function that this member hides; a null result, or a prototype
  // of another class, comes back as null.
  return dynamic_cast<mMeshDocC*>(::findPrototype(metaRegistryMesh, name));
}
