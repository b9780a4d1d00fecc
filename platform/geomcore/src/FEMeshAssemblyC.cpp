#include "geomcore/FEMeshAssemblyC.h"

FEMeshAssemblyC::FEMeshAssemblyC() = default;

FEMeshAssemblyC::~FEMeshAssemblyC() = default;
