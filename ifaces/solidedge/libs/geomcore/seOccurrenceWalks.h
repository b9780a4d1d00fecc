// Walks over the occurrence tree of a Solid Edge assembly through calls by name: the parent of an
// occurrence, the document that holds an occurrence in the active assembly, a visit of every part
// occurrence below an assembly, and making occurrences adjustable. A property read that fails
// leaves its result empty; a result of another interface raises _com_error.
#pragma once

#include <unordered_map>
#include <vector>

#include "solidedge/seAppRef.h"
#include "solidedge/seLink.h"

namespace selink {

// The innermost container (the assembly document or a sub-assembly occurrence) whose children
// hold the child, searched last child first and into sub-assembly occurrences; a sub-occurrence
// stands for the occurrence it shows. Null when no child is the child (also for a container
// without occurrences).
dispPtrT getParentOcc(IDispatch* container, IDispatch* child);

// The document that holds the occurrence within the active document of its application: the
// document of the sub-assembly occurrence that holds it, else the active document (also for an
// occurrence that is not found below the active document).
dispPtrT getActiveOccurrenceDocument(IDispatch* occurrence);

// The answers of getActiveOccurrenceDocument for the occurrences of one active document, from one
// walk of its occurrence tree (in getParentOcc's order, so with getParentOcc's answers) instead of
// one walk per question. Good while the document's occurrences stay as they are (the mates of an
// assembly add relationships, not occurrences); the walk is made again when the active document
// is another. One object per run, on its thread.
class occurrenceHoldersC {
 public:
  // As getActiveOccurrenceDocument (occurrence).
  dispPtrT activeOccurrenceDocument(IDispatch* occurrence);

 private:
  struct parentS {
    dispPtrT child;  // held, so that its identity stays its own
    dispPtrT container;
  };
  void walk(IDispatch* container);
  dispPtrT active_;
  std::unordered_map<IUnknown*, parentS> parents_;
};

// A visitor of walkOccurrences: a non-null answer ends the walk.
using occurrenceVisitorF = dispPtrT (*)(IDispatch* occurrence, void* context);

// Visits every occurrence of the document that is no sub-assembly occurrence, in order, and walks
// the document of each sub-assembly occurrence in its place; answers the first non-null visitor
// answer, or null.
dispPtrT walkOccurrences(IDispatch* document, occurrenceVisitorF visitor, void* context);

// The visitor that makes one occurrence adjustable as the flags (an adjustableFlags) ask: a part
// occurrence through "MakeAdjustablePart" (part flag), an assembly occurrence through "Adjustable"
// (assembly flag). A failure is logged and passed over; answers null, so that every occurrence is
// visited.
dispPtrT makeAdjustableVisitor(IDispatch* occurrence, void* flags);

// Makes the occurrence adjustable as the flags ask; an assembly occurrence also has every
// occurrence below it treated (makeAdjustableVisitor). False after a failure, which is logged.
bool makeOccurrenceAdjustable(IDispatch* occurrence, const adjustableFlags& flags);

// The document that holds the occurrence: a sub-assembly occurrence parent's document, or the
// parent of an occurrence collection. Another parent throws errorC.
dispPtrT getOccurrenceParentDocument(IDispatch* occurrence);
// Appends every occurrence below the assembly (or a sub-assembly occurrence), each sub-assembly's
// own before the next; an empty assembly appends nothing.
void getAllChildsOfAsm(IDispatch* assembly, std::vector<dispPtrT>& list);
// Whether the document is shown by two occurrences below the assembly: the occurrences showing it
// are appended to instances, up to the second. Iterations is not used.
bool isDocumentRepeatedInAsm(IDispatch* document, IDispatch* assembly, int iterations,
                             std::vector<dispPtrT>& instances);
// Whether the document of a selected occurrence is repeated in the assembly; an item that is no
// occurrence is logged and passed over.
bool instancesRepeated(IDispatch* selection, std::vector<dispPtrT>& instances, IDispatch* assembly);
// Whether a selected occurrence's document is shown by two occurrences of its collection.
bool isSelectionRepeatedAmongSiblings(IDispatch* selection);
// A reference becomes the object it refers to (it stays when that cannot be read); answers 1.
int32_t resolveReferenceInPlace(dispPtrT& object);
// The object a reference refers to (empty when it cannot be read), another object itself.
dispPtrT resolveReference(const dispPtrT& object);

// The same object: the same pointer, or the same identity (IUnknown).
bool isSameObject(IDispatch* a, IDispatch* b);

}  // namespace selink
