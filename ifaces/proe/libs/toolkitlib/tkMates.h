// Placing a part in an assembly as a component constrained by mates: mode 2 by mates that target
// the member, mode 1 by the joint connections of all of the member's mates (not in the Wildfire 3
// generator). Source tkMates.
#pragma once

#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkFeatures.h"
#include "proe/tkproe.h"

// The tolerances of the position checks, per matrix value: a placed component that lies farther
// from the neutral position is inserted again by position alone.
inline constexpr double tkMode2PositionTolerance = 1e-6;
inline constexpr double tkMode1PositionTolerance = 1e-5;

// The two components one mate connects: the one already in rootModel (its path from rootModel and
// its model) and the one inside newModel, the component being placed (its path from newModel, and
// newModel itself for an empty path). *pOutInverted 1 when the mate's second member is the one in
// the assembly. Member references are chains of 1-based component indexes, outermost last, over
// the non-skeleton components of each level. 0, or PRO_TK_NOT_EXIST when neither member is a
// component of the assembly or a reference has no index, an index 0 or past the components of its
// level, or more than 25 levels; the outputs are then unchanged.
ProError GetMatingComponents(ProMdl rootModel, ProMdl newModel, const m3dMateC& mate,
                             ProAsmcomppath* pOutFirstPath, ProMdl* pOutFirstComponent,
                             ProAsmcomppath* pOutSecondPath, ProMdl* pOutSecondComponent,
                             uint8_t* pOutInverted);

// The feature layer's operations under the names the mate operations call them by: the model's
// components without skeleton models, not descending (collectComponentFeaturesFromAssembly with
// flags 0), a coordinate system's matrix (GetCsysMatrix) and a matrix's rotation angles in degrees
// (MatrixToRotationAngles).
ProError CollectNonSkeletonComponents(ProSolid model, blockListT<ProAsmcomp>& components);
ProMatrix& csysToMatrix(ProCsys csys, ProMatrix& matrix);
void matrixToEulerDegrees(const ProMatrix matrix, double* first, double* second, double* third);

// The component feature of the new component in *pOutResult; 0 on success, else a status.
ProError PlaceComponentWithMode2Mates(ProAssembly assembly, ProMdl component,
                                      const matrixC4x4<double>& posMat, const mateList& mates,
                                      ProAsmcomp* pOutResult);
#if QUIL_WILDFIRE_VERSION >= 4
// The joint builders of mode 1: each fills the values its kind uses into the connection-set
// template (52 rows; the fixed, revolute and prismatic joints use the first 29) and the
// constraint template (three constraints of 9 rows; 3, 2, 2, 2 and 1 of them by kind), whose rows
// keep their levels, ids and types. nr goes into each constraint's element 3345. The selections
// written are the caller's to free. 0; -23 when the mate's components cannot be resolved; -1 when
// a datum feature, its axis or surface, or a selection cannot be had (nothing written then).
inline constexpr int tkJointSetRows = 52;
inline constexpr int tkJointConstraintRows = 9;
inline constexpr int tkJointConstraints = 3;
// The templates with their levels, ids and types, values unset.
void tkJointTemplates(ProUtilElemtreeRow (&componentSet)[tkJointSetRows],
                      ProUtilElemtreeRow (&constraints)[tkJointConstraints * tkJointConstraintRows]);
ProError CreateFixedJointFeatureTree(int32_t nr, ProMdl assembly, ProMdl component, const m3dMateC& rotZMate,
                                     const m3dMateC& transZMate, ProUtilElemtreeRow* pComponentSet,
                                     ProUtilElemtreeRow* pConstraints);
ProError CreateRevoluteJointFeatureTree(int32_t nr, ProMdl assembly, ProMdl component,
                                        const m3dMateC& rotZMate, const m3dMateC& transZMate,
                                        ProUtilElemtreeRow* pComponentSet, ProUtilElemtreeRow* pConstraints);
ProError CreateSimplePrismaticJointFeatureTree(int32_t nr, ProMdl assembly, ProMdl component,
                                               const m3dMateC& rotZMate, const m3dMateC& transZMate,
                                               ProUtilElemtreeRow* pComponentSet,
                                               ProUtilElemtreeRow* pConstraints);
ProError CreateGeneralPrismaticJointFeatureTree(int32_t nr, ProMdl assembly, ProMdl component,
                                                const m3dMateC& rotZMate, const m3dMateC& transZMate,
                                                ProUtilElemtreeRow* pComponentSet,
                                                ProUtilElemtreeRow* pConstraints);
ProError CreateCylindricJointFeatureTree(int32_t nr, ProMdl assembly, ProMdl component,
                                         const m3dMateC& rotZMate, const m3dMateC& transZMate,
                                         ProUtilElemtreeRow* pComponentSet, ProUtilElemtreeRow* pConstraints);
ProError PlaceComponentWithMode1Mates(ProAssembly assembly, ProMdl component,
                                      const matrixC4x4<double>& initialPosition, const mateList& mates,
                                      ProAsmcomp* pOutResult);
#endif
