// The catalog assembly as the catalog hands it to the mesh export plug-ins: a variant node of the
// tree store holding a QVariant of the Qt meta type "refHandle<AssMainC>"; and the mesh assembly
// that the U3D import hands back the same way (the meta type "refHandle<FEMeshAssemblyC>"). For
// the host stand-in, which uses Qt's forms only through this interface.
#pragma once

#include "QuilMetaApi/IMetaTreeApi.h"
#include "geomcore/AssMainC.h"
#include "geomcore/FEMeshAssemblyC.h"
#include "geomcore/geomcoreExport.h"

// A new parentless variant node holding a copy of assembly (the caller releases it through the
// store); null when the store or the core's variant service refuses.
QUILGEOMCORE_API metaTreePtrT geomcoreAssemblyVariantNode(const refHandle<AssMainC>& assembly);
// The mesh assembly of a variant node holding a QVariant of exactly the meta type
// "refHandle<FEMeshAssemblyC>"; empty for any other node (and for null).
QUILGEOMCORE_API refHandle<FEMeshAssemblyC> geomcoreMeshAssemblyOfVariantNode(metaTreePtrT node);
