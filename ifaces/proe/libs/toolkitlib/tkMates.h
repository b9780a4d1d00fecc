// Placing a part in an assembly as a component constrained by mates: mode 2 by mates that target
// the member, mode 1 by the joint connections of all of the member's mates (not in the Wildfire 3
// generator). Source tkMates.
#pragma once

#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// The component feature of the new component in *pOutResult; 0 on success, else a status.
ProError PlaceComponentWithMode2Mates(ProAssembly assembly, ProMdl component,
                                      const matrixC4x4<double>& posMat, const mateList& mates,
                                      ProAsmcomp* pOutResult);
#if QUIL_WILDFIRE_VERSION >= 4
ProError PlaceComponentWithMode1Mates(ProAssembly assembly, ProMdl component,
                                      const matrixC4x4<double>& initialPosition, const mateList& mates,
                                      ProAsmcomp* pOutResult);
#endif
