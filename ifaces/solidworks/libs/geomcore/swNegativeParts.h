// Negative parts of a neutral assembly (parts whose "MTYP" is "NEG") and their drillings made into
// real holes of an assembly's component. Nothing is caught: a missing object raises E_POINTER, a
// failed SolidWorks call its status with the interface's identifier.
#pragma once

#include <cstdint>

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/pageMem.h"
#include "solidworks/swRecords.h"
#include "solidworks/swtools.h"

// Appends an entry for every negative part among the members, descending into the assemblies
// the members hold (depth first, before the next member): the part's NAME, the member's own
// "MAT" (the enclosing members' not multiplied in) and a view on the part. A member holding both a
// "PART" and an "ASSEMBLY" is looked at for both. Answers the list's count after the walk.
int32_t collectNegativeParts(m3dMembersC members, pageMemC<negativePartEntry, 8>& entries);

// sketch: the active sketch after the feature's profile sketch (its name, with a component "@" and
// the component's selection path) was selected as "SKETCH" through the document's extension and
// opened for editing; none when the document has no active sketch.
void openSketchForEditing(swcom::swPtrC<ISwSketch>& sketch, ISwModelDoc* model, ISwFeature* feature,
                          ISwComponent* component);

// Makes the first drilling of each entry's part a hole of the target component, placed by the
// entry's matrix and then the component's transform, on the face the drilling starts on; the
// hole's sketch point is related to the entity. The option "holefeaturelevel" of "swiface"
// (section "Interface"; missing: 0) chooses the way: 0 the hole is made while the assembly edits
// the component in context, any other level through the component's own document. 1 when every
// entry was processed; 0 as soon as an entry's drilling meets no face, a face that is not planar,
// or a face that its start point does not lie on (the holes of earlier entries are kept).
int32_t transferNegativePartDrillings(swcom::swPtrC<ISwModelDoc> assembly,
                                      pageMemC<negativePartEntry, 8> entries, swcom::swPtrC<IDispatch> entity,
                                      swcom::swPtrC<ISwComponent> component);
