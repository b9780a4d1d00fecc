// Components chosen by selections replaced by one model, and the positions of the other members of
// a component's pattern (source tkfeat). Position matrices are rows x, y, z axis and origin, a
// point p mapping to p · M.
#pragma once

#include "QuilMetaApi/math/matrixC4x4.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// Removes from replacePositions, in one pass that keeps the order of the others, every selection
// whose component lies inside a model named as replacement (in any case): one of its parent
// assemblies or the top assembly. *abortCounter gets the number removed. 0, or -1 at the first
// selection whose component path or a model of it cannot be read (the selections after it in the
// list are filtered already, the others kept).
int32_t FilterReplacePositionsWRTReplacementStructure(blockListT<ProSelection>& replacePositions,
                                                      ProMdl replacement, int32_t* abortCounter);

// Replaces the component of every selection (made in the top assembly current) by newModel, the
// deepest first and those of one depth in the order given, after the positions where newModel
// would be put into itself have been removed from the list; then regenerates and shows current
// and tells the user, in one error message, how many positions were removed and how many
// replacements failed or stayed incomplete. -1 for an empty list, 0 when the filter fails
// (nothing replaced, nothing shown), else 1.
int32_t replaceSelection(ProMdl current, blockListT<ProSelection>& selections, ProMdl newModel);

// Appends the placement in root (bottom-up) of every component among the children of the leader
// of the component pattern that the component of sourcePath belongs to. 0, or -1 at the first
// failing call (what was appended stays): also for a component in no pattern.
int32_t GetAsmcomppathPatternMemberPositions(ProMdl root, ProAsmcomppath sourcePath,
                                             blockListT<matrixC4x4<double>>& pOutPositions);
