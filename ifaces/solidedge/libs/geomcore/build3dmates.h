// The mates handler: the 3D handler of "MATES" elements, which turns the neutral mates of an
// assembly into relationships between the coordinate systems its members carry at their
// connection points, and keeps every occurrence at its placement: an occurrence that the
// relationships move loses them, gets its placement back and is grounded. Beside it, the
// operations that lead from a mate to Solid Edge objects.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "solidedge/seGen3dHandler.h"
#include "solidedge/seLink.h"

// With the creation option "useAsmMates" missing or 0 nothing is done. Otherwise, per group of
// mates joining the same two connection points: the six plane and axis references of the two
// connection point systems, the relationships of the group's second occurrence deleted, one
// planar relationship per "TRANSZ" and an axial (and, with a value, an angular) one per "ROTATEZ";
// a group with a "SWIVEL" or "TILT" value above 0.0001 gets none. An occurrence that moved by more
// than 0.00001 after its group, or at the end, is put back and grounded. data is the assembly
// being built (gen3dAsmC).
class meta3dComMatesC : public myMetaComC {
 public:
  meta3dComMatesC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

namespace selink {

// The occurrence a member path ("2", "1@3": indices from 1, the last one of the document's own
// level) addresses in the document, consumed from its end; empty for an index below 1 or a path
// through an occurrence that is no sub-assembly. An index above the level's count logs and throws
// errorC "<document name> doesn´t have <index> Occurrences. Invalid mate path.".
dispPtrT resolveMateOccurrence(IDispatch* document, const mzComStringC& path);

// The coordinate system of the occurrence's part document named name, searched from the highest
// index down, else the one whose "ZKT_CONNPOINT_DATA" set holds "CONNSENAME" equal to name; empty
// when none. A document that is no part document, or has no coordinate systems, raises
// _com_error(E_POINTER).
dispPtrT findConnPointObject(IDispatch* occurrence, const mzComStringC& name);

// A reference, made by the assembly document (38), to plane index (18) or axis index (6) of the
// occurrence's connection point system of that name; empty when any step fails.
dispPtrT createMatePlaneReference(IDispatch* assembly, IDispatch* occurrence, const mzComStringC& name,
                                  int32_t index);
dispPtrT createMateAxisReference(IDispatch* assembly, IDispatch* occurrence, const mzComStringC& name,
                                 int32_t index);

// A reference to element valid in the assembly document when the occurrence lies in a
// sub-assembly, made level by level ("CreateReference" by name) up to the assembly; a failing
// level keeps what the level below gave. Empty when the walk loses its way (an occurrence whose
// parent below the assembly cannot be found).
dispPtrT liftMateReference(IDispatch* assembly, IDispatch* occurrence, IDispatch* element);

// The occurrence's placement (24), and a new one (23, with true).
matrixC4x4<double> getOccurrenceMatrix(IDispatch* occurrence);
void setOccurrenceMatrix(IDispatch* occurrence, const matrixC4x4<double>& matrix);

// Every relationship of an occurrence's relationship collection removed, the last first: through
// Delete (3) by id, respectively by name.
void deleteOccurrenceRelations(IDispatch* relationships);
void eraseOccurrenceRelations(IDispatch* relationships);

}  // namespace selink
