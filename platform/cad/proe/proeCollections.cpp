// Curve and surface collections (TOOLKIT.md, "Collections"): instructions with their references,
// kept as handles of the caller's until the collection is freed.
#include <set>

#include "cad/proe/proeStandin.h"
#include "cad/proe/proetoolkitCollections.h"

// Holds copies of the selections' contents instead of the caller's reference handles.
// ProCrvcollectionInstructionAdd copies the whole struct into the collection and deletes the
// original.
struct proCrvcollinstrS {
  int type = 0;
  std::vector<proe::selectionS> references;
};
struct proSrfcollrefS {
  int type = 0;
  proe::selectionS reference;
};
struct proSrfcollinstrS {
  int type = 0;
  bool include = false;
  std::vector<proSrfcollrefS> references;
};
// One struct serves both kinds of collection. The surfaces flag is set at allocation and decides
// which vector may grow: the curve add refuses a collection with the flag set and the surface add
// one without it, so the other vector stays empty.
struct proCollectionS {
  bool surfaces = false;
  std::vector<proCrvcollinstrS> curves;
  std::vector<proSrfcollinstrS> surfaceInstructions;
};

namespace proe {

namespace {

using proe::standinC;

// Handles given out and neither consumed nor freed yet. Membership is what makes a handle valid,
// so each new must be followed by an insert and each delete preceded by an erase.
struct collectionHandlesS {
  std::set<proCollectionS*> collections;
  std::set<proCrvcollinstrS*> curveInstructions;
  std::set<proSrfcollinstrS*> surfaceInstructions;
  std::set<proSrfcollrefS*> surfaceReferences;
};

collectionHandlesS& handles() {
  static collectionHandlesS all;
  return all;
}

// Compares the pointer's value only and never dereferences it, so a handle that was already
// consumed or freed can be tested. Null is never live.
template <class T>
bool live(const std::set<T*>& known, T* handle) {
  return handle && known.count(handle);
}

// "SELECTION(...)" of a kept reference.
std::string referenceText(const selectionS& reference) {
  // selectionText takes a selection handle, so the kept content is wrapped in a temporary one,
  // which has to be freed here because nobody else gets to see it.
  ProSelection copy = newSelection(reference);
  std::string text = selectionText(copy);
  ProSelectionFree(&copy);
  return text;
}

// Type 1 with two references gives "INSTR(1 SELECTION(...) SELECTION(...))"; without references it
// is "INSTR(1)".
std::string curveText(const proCrvcollinstrS& instruction) {
  std::string text = "INSTR(" + std::to_string(instruction.type);
  for (const selectionS& reference : instruction.references) text += " " + referenceText(reference);
  return text + ")";
}

// An included instruction of type 1 with one reference of type 2 gives "INSTR(1 INCLUDE REF(2
// SELECTION(...)))". Without the flag the word INCLUDE is left out.
std::string surfaceText(const proSrfcollinstrS& instruction) {
  std::string text = "INSTR(" + std::to_string(instruction.type) + (instruction.include ? " INCLUDE" : "");
  for (const proSrfcollrefS& reference : instruction.references)
    text += " REF(" + std::to_string(reference.type) + " " + referenceText(reference.reference) + ")";
  return text + ")";
}

// Body shared by the two public allocators, which differ in the name passed to the call wrapper
// and in the flag that fixes the collection's kind.
ProError allocCollection(const char* function, bool surfaces, ProCollection* p_collection) {
  return standinC::get().call(function, "", [&](std::string& outputs) -> ProError {
    if (!p_collection) return PRO_TK_BAD_INPUTS;
    *p_collection = new proCollectionS{surfaces, {}, {}};
    // Without this entry every later call would refuse the new handle, ProCollectionFree included.
    handles().collections.insert(*p_collection);
    outputs = "COLLECTION";
    return PRO_TK_NO_ERROR;
  });
}

}  // namespace

// A handle that is not live reads as "NULL" and is not dereferenced. An empty curve collection
// reads as "CURVES()", one with two instructions as "CURVES(INSTR(...) INSTR(...))".
std::string collectionText(ProCollection collection) {
  if (!live(handles().collections, collection)) return "NULL";
  std::string text = collection->surfaces ? "SURFACES(" : "CURVES(";
  bool first = true;
  const auto add = [&](const std::string& part) {
    text += (first ? "" : " ") + part;
    first = false;
  };
  // Both loops can run unconditionally, since the vector of the other kind is empty.
  for (const proCrvcollinstrS& instruction : collection->curves) add(curveText(instruction));
  for (const proSrfcollinstrS& instruction : collection->surfaceInstructions) add(surfaceText(instruction));
  return text + ")";
}

}  // namespace proe

using proe::standinC;

ProError ProCrvcollectionAlloc(ProCollection* p_collection) {
  return proe::allocCollection("ProCrvcollectionAlloc", false, p_collection);
}

ProError ProSrfcollectionAlloc(ProCollection* p_collection) {
  return proe::allocCollection("ProSrfcollectionAlloc", true, p_collection);
}

ProError ProCrvcollinstrAlloc(ProCrvcollinstrType type, ProCrvcollinstr* p_instruction) {
  return standinC::get().call("ProCrvcollinstrAlloc", std::to_string(type), [&](std::string&) -> ProError {
    // Checked before anything is allocated, so a refused call leaves the caller's variable as it
    // was.
    if (!p_instruction || (type != PRO_CURVCOLL_ADD_ONE_INSTR && type != PRO_CURVCOLL_ADD_TANGENT_INSTR))
      return PRO_TK_BAD_INPUTS;
    *p_instruction = new proCrvcollinstrS{type, {}};
    proe::handles().curveInstructions.insert(*p_instruction);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProCrvcollinstrReferenceAdd(ProCrvcollinstr instruction, ProReference reference) {
  // The reference is rendered before the body runs, so the argument text exists even when the body
  // then refuses the reference.
  return standinC::get().call("ProCrvcollinstrReferenceAdd", proe::selectionText(reference),
                              [&](std::string&) -> ProError {
                                const proe::selectionS* content = proe::selectionOf(reference);
                                if (!proe::live(proe::handles().curveInstructions, instruction) || !content)
                                  return PRO_TK_BAD_INPUTS;
                                // Appends a copy in call order; adding the same reference twice
                                // keeps it twice.
                                instruction->references.push_back(*content);
                                return PRO_TK_NO_ERROR;
                              });
}

ProError ProCrvcollectionInstructionAdd(ProCollection collection, ProCrvcollinstr instruction) {
  return standinC::get().call("ProCrvcollectionInstructionAdd", "", [&](std::string& outputs) -> ProError {
    proe::collectionHandlesS& known = proe::handles();
    // A refusal comes before any change, so the instruction stays live and remains the caller's to
    // add elsewhere.
    if (!proe::live(known.collections, collection) || collection->surfaces ||
        !proe::live(known.curveInstructions, instruction))
      return PRO_TK_BAD_INPUTS;
    // The collection takes a copy and the original is consumed: it leaves the set first, then it
    // is deleted, so the set never holds a dangling pointer. The caller's variable still holds the
    // old address, but using it again answers PRO_TK_BAD_INPUTS.
    collection->curves.push_back(*instruction);
    known.curveInstructions.erase(instruction);
    delete instruction;
    // Rendered after the push, so the output already shows the new instruction.
    outputs = proe::collectionText(collection);
    return PRO_TK_NO_ERROR;
  });
}

// The unnamed boolean is ignored: an instruction starts as not included, and only
// ProSrfcollinstrIncludeSet changes that.
ProError ProSrfcollinstrAlloc(ProSrfcollinstrType type, ProBoolean, ProSrfcollinstr* p_instruction) {
  return standinC::get().call("ProSrfcollinstrAlloc", std::to_string(type), [&](std::string&) -> ProError {
    if (!p_instruction || type != PRO_SURFCOLL_SINGLE_SURF) return PRO_TK_BAD_INPUTS;
    *p_instruction = new proSrfcollinstrS{type, false, {}};
    proe::handles().surfaceInstructions.insert(*p_instruction);
    return PRO_TK_NO_ERROR;
  });
}

ProError ProSrfcollinstrIncludeSet(ProSrfcollinstr instruction, ProBoolean include) {
  return standinC::get().call("ProSrfcollinstrIncludeSet", std::to_string(include),
                              [&](std::string&) -> ProError {
                                if (!proe::live(proe::handles().surfaceInstructions, instruction))
                                  return PRO_TK_BAD_INPUTS;
                                // Any value other than PRO_B_FALSE counts as include.
                                instruction->include = include != PRO_B_FALSE;
                                return PRO_TK_NO_ERROR;
                              });
}

ProError ProSrfcollrefAlloc(ProSrfcollrefType type, ProReference reference, ProSrfcollref* p_reference) {
  return standinC::get().call("ProSrfcollrefAlloc",
                              std::to_string(type) + ", " + proe::selectionText(reference),
                              [&](std::string&) -> ProError {
                                const proe::selectionS* content = proe::selectionOf(reference);
                                // The reference's content is copied into the new object only once
                                // all three checks have passed.
                                if (!p_reference || !content || type != PRO_SURFCOLL_REF_SINGLE)
                                  return PRO_TK_BAD_INPUTS;
                                *p_reference = new proSrfcollrefS{type, *content};
                                proe::handles().surfaceReferences.insert(*p_reference);
                                return PRO_TK_NO_ERROR;
                              });
}

ProError ProSrfcollinstrReferenceAdd(ProSrfcollinstr instruction, ProSrfcollref reference) {
  return standinC::get().call("ProSrfcollinstrReferenceAdd", "", [&](std::string&) -> ProError {
    proe::collectionHandlesS& known = proe::handles();
    if (!proe::live(known.surfaceInstructions, instruction) ||
        !proe::live(known.surfaceReferences, reference))
      return PRO_TK_BAD_INPUTS;
    // Consumes the reference object as adding to a collection consumes an instruction: after
    // success its handle is dead, and one object cannot serve two instructions.
    instruction->references.push_back(*reference);
    known.surfaceReferences.erase(reference);
    delete reference;
    return PRO_TK_NO_ERROR;
  });
}

ProError ProSrfcollectionInstructionAdd(ProCollection collection, ProSrfcollinstr instruction) {
  return standinC::get().call("ProSrfcollectionInstructionAdd", "", [&](std::string& outputs) -> ProError {
    proe::collectionHandlesS& known = proe::handles();
    if (!proe::live(known.collections, collection) || !collection->surfaces ||
        !proe::live(known.surfaceInstructions, instruction))
      return PRO_TK_BAD_INPUTS;
    // The instruction is copied as it stands now, so its references and include flag must be set
    // before this call; afterwards its handle is refused.
    collection->surfaceInstructions.push_back(*instruction);
    known.surfaceInstructions.erase(instruction);
    delete instruction;
    outputs = proe::collectionText(collection);
    return PRO_TK_NO_ERROR;
  });
}

// Takes the address of the handle so that it can be set to null; a second call with the same
// variable then answers PRO_TK_BAD_INPUTS. Added instructions go with the collection, while those
// never added stay live on their own.
ProError ProCollectionFree(ProCollection* p_collection) {
  return standinC::get().call("ProCollectionFree", "", [&](std::string&) -> ProError {
    proe::collectionHandlesS& known = proe::handles();
    if (!p_collection || !proe::live(known.collections, *p_collection)) return PRO_TK_BAD_INPUTS;
    known.collections.erase(*p_collection);
    delete *p_collection;
    *p_collection = nullptr;
    return PRO_TK_NO_ERROR;
  });
}
