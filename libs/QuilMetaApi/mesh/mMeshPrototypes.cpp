// The prototypes of the mesh documents in the mesh class registry, created while the library loads
// and destroyed in the reverse order at unload (the first to go frees the registry, so a later
// lookup finds nothing). A class registered under the same name with a higher level takes over.
#include "QuilMetaApi/mesh/mMeshAsm.h"
#include "QuilMetaApi/mesh/mMeshPart.h"
#include "QuilMetaApi/metaClassRegistry.h"

namespace {

struct mMeshPrototypesS {
  metaPrototypeHolderT<mMeshPartC> part{metaRegistryMesh, mMeshPartC::getClassLevel()};
  // After the part's, so destroyed first.
  metaPrototypeHolderT<mMeshAsmC> assembly{metaRegistryMesh, mMeshAsmC::getClassLevel()};
};

mMeshPrototypesS mMeshPrototypes;

}  // namespace
