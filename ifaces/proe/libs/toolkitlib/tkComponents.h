// Components of assemblies (source tkfeat): a model put into an assembly as a new component (at a
// matrix, fixed by a coordinate-system constraint, by the session's default placement, or by the
// user in the placement dialog), another model put into an existing component with its placement
// carried over by the names of its references, and a component list thinned to one member per
// pattern. Position matrices are rows x, y, z axis and origin in the assembly's coordinates (a
// point p maps to p · M).
#pragma once

#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// The placement modes of insertComponent.
enum : int32_t {
  tkInsertAtMatrix = 0,  // at posMat, without constraints
  tkInsertFixed = 1,     // InsertComponentFixed onto parentSys (null: a new one at posMat)
  tkInsertDefault = 2,   // the session's default placement
  tkInsertOntoCsys = 3,  // the component's default coordinate system onto parentSys
};

// The component model compHandle as a new component of asmHandle in the mode usePos, the new
// component feature in *feature. Mode 0 the placement's status; mode 1 InsertComponentFixed's
// result; modes 2 and 3 -26 (mode 3) when the component model has no coordinate system, the
// status of a tree that cannot be built, else the creation's status when it failed, else the
// tree release's. A mode outside 0 to 3 -2, nothing called.
ProError insertComponent(ProMdl asmHandle, ProMdl compHandle, const ProMatrix posMat, int32_t usePos,
                         ProSelection parentSys, ProFeature* feature);
// insertComponent without a parent coordinate system.
ProError insertComponentInAsm(ProMdl asmHandle, ProMdl compHandle, const ProMatrix posMat, int32_t usePos,
                              ProFeature* feature);
// insertComponent in mode 3 at the identity.
ProError insertComponent(ProMdl asmHandle, ProMdl compHandle, ProSelection parentSys, ProFeature* feature);
// The component's default coordinate system fixed onto attachingCsys of root (null: onto a new
// coordinate-system feature of root at position, which stays when a later step fails): 0, or -1
// at the first failing call. The caller's attachingCsys is not freed.
ProError InsertComponentFixed(ProMdl root, ProMdl component, const ProMatrix position,
                              ProSelection attachingCsys, ProFeature* pOutFeature);
// newModel placed in root by the user: the first component of an empty assembly by the default
// placement, any other at the identity and then in the placement dialog. 0; -2 for a null argument
// or equal models; -3 when the user does not place it (the component deleted, the id in
// *pOutFeature -1).
ProError DefaultPlaceModel(ProMdl root, ProMdl newModel, ProFeature* pOutFeature);

// newComp put into the component *feature (its path in the top assembly pathToFeature), its
// placement constraints carried over to the items of newComp of the same type and name; a
// pattern member or leader is replaced in the whole pattern (the pattern is built again on its
// leader, whose record *feature then holds). 0 when the component is active and complete; -26
// when it is left failed, incomplete or flagged (0x80); -1 when a checked call failed (what was
// done stays).
int32_t replaceCompModel(ProAsmcomppath pathToFeature, ProFeature* feature, ProMdl newComp);

// Keeps one member of every pattern in the component list (the one with the highest index) and
// drops the others from both parallel lists, which keep their order: 0.
int32_t RemovePatternDuplicates(blockListT<ProFeature>& allComponents,
                                blockListT<ProAsmcomppath>& allCompPaths);
