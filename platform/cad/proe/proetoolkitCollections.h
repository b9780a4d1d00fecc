// Curve and surface collections (TOOLKIT.md, "Collections"): handles of the caller's, built by
// instructions and handed to a feature tree through ProElementCollectionSet.
#pragma once

#include <string>

#include "cad/proe/proetoolkit.h"

extern "C" {

typedef struct proCrvcollinstrS* ProCrvcollinstr;
typedef struct proSrfcollinstrS* ProSrfcollinstr;
typedef struct proSrfcollrefS* ProSrfcollref;

// Curve collection instructions.
typedef int ProCrvcollinstrType;
enum : int {
  PRO_CURVCOLL_ADD_ONE_INSTR = 101,
  PRO_CURVCOLL_ADD_TANGENT_INSTR = 114,
};
// Surface collection instructions and references.
typedef int ProSrfcollinstrType;
typedef int ProSrfcollrefType;
enum : int {
  PRO_SURFCOLL_SINGLE_SURF = 1,
  PRO_SURFCOLL_REF_SINGLE = 1,
};

// An empty curve collection.
ProError ProCrvcollectionAlloc(ProCollection* p_collection);
// An instruction of the type (101 or 114), without references.
ProError ProCrvcollinstrAlloc(ProCrvcollinstrType type, ProCrvcollinstr* p_instruction);
// Appends a copy of the reference to the instruction.
ProError ProCrvcollinstrReferenceAdd(ProCrvcollinstr instruction, ProReference reference);
// The collection takes the instruction over (the handle is gone afterwards).
ProError ProCrvcollectionInstructionAdd(ProCollection collection, ProCrvcollinstr instruction);
// An empty surface collection.
ProError ProSrfcollectionAlloc(ProCollection* p_collection);
// An instruction of the type (1), not including until set.
ProError ProSrfcollinstrAlloc(ProSrfcollinstrType type, ProBoolean unused, ProSrfcollinstr* p_instruction);
ProError ProSrfcollinstrIncludeSet(ProSrfcollinstr instruction, ProBoolean include);
// A reference of the type (1) holding a copy of the reference.
ProError ProSrfcollrefAlloc(ProSrfcollrefType type, ProReference reference, ProSrfcollref* p_reference);
// The instruction takes the reference over.
ProError ProSrfcollinstrReferenceAdd(ProSrfcollinstr instruction, ProSrfcollref reference);
// The collection takes the instruction over.
ProError ProSrfcollectionInstructionAdd(ProCollection collection, ProSrfcollinstr instruction);
// Frees the collection and what it holds, nulls the handle.
ProError ProCollectionFree(ProCollection* p_collection);
}

namespace proe {
// The journal text of a live collection, "CURVES(...)" or "SURFACES(...)"; "NULL" for none.
std::string collectionText(ProCollection collection);
}  // namespace proe
