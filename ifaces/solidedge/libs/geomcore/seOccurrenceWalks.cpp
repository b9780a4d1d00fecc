// Walks over the occurrence tree of a Solid Edge assembly.
#include "solidedge/seOccurrenceWalks.h"
#include "solidedge/seOccurrences.h"

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComLog.h"
#include "solidedge/seDocumentKinds.h"

namespace selink {

namespace {

// The Types of the objects these walks tell apart.
constexpr int32_t kSubassemblyOccurrence = -1879909116;
// Stands in a collection for another occurrence. The walks swap it for its "ThisAsOccurrence"
// before comparing or listing it, since its own identity is not the one callers ask about.
constexpr int32_t kSubOccurrence = -1020639365;
// Requested from an item before its members are called by dispatch id. getAllChildsOfAsm picks
// between this one and IID_Occurrence10 by the Type of the assembly.
constexpr IID IID_Occurrence{0x600251C5, 0xE2F4, 0x11D2, {0xBE, 0xD3, 0x08, 0x00, 0x36, 0xB4, 0xD5, 0x02}};
constexpr IID IID_Occurrence10{0xFDC80AB5, 0x27B1, 0x4823, {0xBE, 0x2A, 0x15, 0x23, 0x66, 0x72, 0xC7, 0x48}};
// Types of the objects the occurrence walks meet.
constexpr int32_t kOccurrenceCollection = -825730197;
// A selected item can be such a reference, so the selection checks pass it through
// resolveReferenceInPlace before they read its "OccurrenceDocument".
constexpr int32_t kReference = -768828720;

// The same object: the same pointer, or the same identity (IUnknown).
bool sameObject(IDispatch* a, IDispatch* b) {
  // Two null pointers count as the same object here, while a null and an object never do.
  if (a == b) return true;
  if (!a || !b) return false;
  IUnknown* first = nullptr;
  IUnknown* second = nullptr;
  bool same = false;
  // COM guarantees a stable pointer per object only for IUnknown. Two IDispatch pointers may
  // differ and still belong to one object, so both sides are asked for IUnknown before comparing.
  if (SUCCEEDED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&first))) &&
      SUCCEEDED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&second))))
    same = first == second;
  // Each successful QueryInterface added a reference. The two are released separately because the
  // first query may succeed and the second fail.
  if (first) first->Release();
  if (second) second->Release();
  return same;
}

// A property read by name; empty when it fails.
dispPtrT objectProperty(IDispatch* object, const char16_t* name) {
  // The error code is dropped on purpose of the walks: they test the result for null and go on, so
  // one unreadable property does not end a search.
  dispPtrT result;
  (void)dispatchCallC().getDispatchProperty(object, _bstr_t(name), result);
  return result;
}

// The count of a collection read by name; 0 when it fails.
long countOf(IDispatch* items) {
  // A failed read leaves the 0, which makes the callers' loops run zero times, as for an empty
  // collection.
  long count = 0;
  (void)dispatchCallC().getLongProperty(items, _bstr_t(u"Count"), count);
  return count;
}

dispPtrT itemOf(IDispatch* items, long index) {
  dispPtrT item;
  (void)dispatchCallC().callMethodGetDispatch(items, _bstr_t(u"Item"), index, item);
  return item;
}

// A call that did not succeed, within the adjustable routines.
struct adjustFailureS {};

// "MakeAdjustablePart" on a part occurrence.
void makePartAdjustable(IDispatch* occurrence) {
  _variant_t ignored;
  // A nonzero return means failure. It becomes an exception so that the callers handle it in the
  // same place as a _com_error.
  if (dispatchCallC().callMethod(occurrence, _bstr_t(u"MakeAdjustablePart"), ignored)) throw adjustFailureS{};
}

// "Adjustable" := the 16-bit integer -1 on an assembly occurrence.
void markAssemblyAdjustable(IDispatch* occurrence) {
  // A short makes a _variant_t of type VT_I2, not VT_BOOL; changing the cast to bool would change
  // the type that Solid Edge receives.
  if (dispatchCallC().putProperty(occurrence, _bstr_t(u"Adjustable"), _variant_t(static_cast<short>(-1))))
    throw adjustFailureS{};
}

void logNotAdjustable(IDispatch* document) {
  _bstr_t name;
  // The message is logged even when the name cannot be read; it then just lacks the name.
  if (dispatchCallC().getStringProperty(document, _bstr_t(u"Name"), name)) name = _bstr_t();
  mzLogMessage(mzComStringC("Document ") + mzComStringC(name) + mzComStringC(" couldn`t be made adjustable"));
}

}  // namespace

// Searches depth first by calling itself on sub-assembly occurrences. The container handed to the
// innermost call is the answer, so a direct child of the document yields the document itself.
dispPtrT getParentOcc(IDispatch* container, IDispatch* child) {
  return traced("getParentOcc( activeDoc, childOcc )", [&]() -> dispPtrT {
    const bool subassembly = getDispatchType(container) == kSubassemblyOccurrence;
    const dispPtrT children = objectProperty(container, subassembly ? u"SubOccurrences" : u"Occurrences");
    // With three children the order is 3, 2, 1, and what lies below child 3 is searched before
    // child 2 is looked at. occurrenceHoldersC::walk must keep the same order, or its answers
    // would differ when an occurrence can be reached twice.
    for (long index = countOf(children.get()); index >= 1; --index) {
      dispPtrT item = itemOf(children.get(), index);
      // The swap has to come before both tests below: the identity test needs the shown
      // occurrence, and the type test must see whether that one is a sub-assembly.
      if (getDispatchType(item.get()) == kSubOccurrence)
        item = objectProperty(item.get(), u"ThisAsOccurrence");
      if (!item) continue;
      if (isSameObject(item.get(), child)) {
        container->AddRef();
        return dispPtrT(container);
      }
      // The item was compared first, so a sub-assembly occurrence can itself be the child that is
      // sought; it is entered only when it is not.
      if (getDispatchType(item.get()) != kSubassemblyOccurrence) continue;
      if (dispPtrT found = getParentOcc(item.get(), child)) return found;
    }
    return dispPtrT();
  });
}

dispPtrT getActiveOccurrenceDocument(IDispatch* occurrence) {
  const dispPtrT application = objectProperty(occurrence, u"Application");
  const dispPtrT active = objectProperty(application.get(), u"ActiveDocument");
  // An occurrence outside the active document has no parent there: the active document answers,
  // as for a top-level occurrence, whose parent (the document) has no occurrence document.
  const dispPtrT parent = getParentOcc(active.get(), occurrence);
  if (!parent) return active;
  const dispPtrT held = objectProperty(parent.get(), u"OccurrenceDocument");
  return held ? held : active;
}

namespace {

// The identity of an object (its IUnknown), not counted; null when it has none.
IUnknown* identityOf(IDispatch* object) {
  IUnknown* identity = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))))
    return nullptr;
  // The reference is given back at once, so the returned address serves for comparison only, and
  // only while somebody else holds the object. Calling through it or storing it without the object
  // would be wrong.
  identity->Release();
  return identity;
}

}  // namespace

// Records the container of every occurrence it reaches instead of stopping at one child, so later
// questions become a map lookup.
void occurrenceHoldersC::walk(IDispatch* container) {
  // The children as getParentOcc meets them: last first, each before what lies below it, the
  // first container met kept.
  const bool subassembly = getDispatchType(container) == kSubassemblyOccurrence;
  const dispPtrT children = objectProperty(container, subassembly ? u"SubOccurrences" : u"Occurrences");
  for (long index = countOf(children.get()); index >= 1; --index) {
    dispPtrT item = itemOf(children.get(), index);
    if (getDispatchType(item.get()) == kSubOccurrence) item = objectProperty(item.get(), u"ThisAsOccurrence");
    if (!item) continue;
    // An identity already present is left alone, which matches getParentOcc returning at its first
    // hit. An item without an identity is not recorded, so the map has no null key, but it may
    // still be entered below.
    if (IUnknown* identity = identityOf(item.get()); identity && !parents_.count(identity)) {
      container->AddRef();
      parents_.emplace(identity, parentS{item, dispPtrT(container)});
    }
    // The descent does not depend on whether the item was new to the map. It comes after the
    // insertion, so an occurrence is recorded before those beneath it.
    if (getDispatchType(item.get()) == kSubassemblyOccurrence) walk(item.get());
  }
}

dispPtrT occurrenceHoldersC::activeOccurrenceDocument(IDispatch* occurrence) {
  const dispPtrT application = objectProperty(occurrence, u"Application");
  const dispPtrT active = objectProperty(application.get(), u"ActiveDocument");
  // Without an active document there is nothing to walk, and the records of an earlier document
  // are left as they are.
  if (!active) return active;
  // The records belong to one document, so they are cleared before another one is walked. Holding
  // active_ also keeps that document's address from being reused, which the identity test relies
  // on.
  if (!active_ || !isSameObject(active_.get(), active.get())) {
    parents_.clear();
    active_ = active;
    walk(active.get());
  }
  // An occurrence without an identity looks up null, which walk never stores, so it gets the
  // active document like one that was not found.
  const auto found = parents_.find(identityOf(occurrence));
  if (found == parents_.end()) return active;
  const dispPtrT held = objectProperty(found->second.container.get(), u"OccurrenceDocument");
  return held ? held : active;
}

// Descends through the document each sub-assembly occurrence shows, not through "SubOccurrences"
// as getParentOcc does. A sub-assembly document shown twice is therefore walked twice. For a part,
// a sub-assembly of two parts and another part, the visitor is called four times.
dispPtrT walkOccurrences(IDispatch* document, occurrenceVisitorF visitor, void* context) {
  const dispPtrT occurrences = objectProperty(document, u"Occurrences");
  // The count is read once, before the first visit, so a visitor must not add or remove
  // occurrences of the document being walked.
  const long count = countOf(occurrences.get());
  for (long index = 1; index <= count; ++index) {
    const dispPtrT occurrence = itemOf(occurrences.get(), index);
    const dispPtrT answer =
        getDispatchType(occurrence.get()) == kSubassemblyOccurrence
            ? walkOccurrences(objectProperty(occurrence.get(), u"OccurrenceDocument").get(), visitor, context)
            : visitor(occurrence.get(), context);
    // An answer from a nested walk arrives here too, so one non-null answer ends the walk at every
    // level.
    if (answer) return answer;
  }
  return dispPtrT();
}

dispPtrT makeAdjustableVisitor(IDispatch* occurrence, void* flags) {
  // The context is cast without a check, so walkOccurrences must be given the address of an
  // adjustableFlags together with this visitor.
  const adjustableFlags& wanted = *static_cast<const adjustableFlags*>(flags);
  const dispPtrT document = objectProperty(occurrence, u"OccurrenceDocument");
  // Failures of the two adjusting calls end here, so the walk goes on to the next occurrence and
  // its caller does not learn of them.
  try {
    const int32_t kind = getDispatchType(document.get());
    if (isPartDocType(kind) && wanted.part)
      makePartAdjustable(occurrence);
    else if (isAssemblyDocType(kind) && wanted.assembly)
      markAssemblyAdjustable(occurrence);
  } catch (const adjustFailureS&) {
    logNotAdjustable(document.get());
  } catch (const _com_error&) {
    logNotAdjustable(document.get());
  }
  return dispPtrT();
}

bool makeOccurrenceAdjustable(IDispatch* occurrence, const adjustableFlags& flags) {
  // Declared outside the try so that the log call after the handlers can still name the document.
  // It is empty if reading it was what failed.
  dispPtrT document;
  try {
    document = objectProperty(occurrence, u"OccurrenceDocument");
    const int32_t kind = getDispatchType(document.get());
    if (isPartDocType(kind) && flags.part) {
      makePartAdjustable(occurrence);
    } else if (isAssemblyDocType(kind)) {
      // The assembly flag governs this occurrence alone. The walk below runs without it as well,
      // because the part flag may still apply to parts further down.
      if (flags.assembly) markAssemblyAdjustable(occurrence);
      // The visitor takes its context as a plain void pointer, so a copy is passed instead of
      // casting away const. It outlives the walk, which runs to its end within this block.
      adjustableFlags visited = flags;
      (void)walkOccurrences(document.get(), makeAdjustableVisitor, &visited);
    }
    // Also reached when the kind or the flags ask for nothing, and when an occurrence below
    // failed, since the visitor has already logged that and carried on.
    return true;
  } catch (const adjustFailureS&) {
  } catch (const _com_error&) {
  }
  // Both handlers are empty so that either failure falls through to this one log call.
  logNotAdjustable(document.get());
  return false;
}

// The parent's Type decides the path. For a top-level occurrence the parent is the collection,
// whose own parent is the document, hence two steps up.
dispPtrT getOccurrenceParentDocument(IDispatch* occurrence) {
  const dispPtrT parent = objectNamed(occurrence, u"Parent");
  const int32_t kind = getDispatchType(parent.get());
  if (kind == kSubassemblyOccurrence) return objectNamed(parent.get(), u"OccurrenceDocument");
  if (kind == kOccurrenceCollection) return objectNamed(parent.get(), u"Parent");
  static const char* const text = "parent is neither subasm nor occurrence collection";
  mzLogMessage(text);
  throw errorC(mzComStringC(text));
}

void getAllChildsOfAsm(IDispatch* assembly, std::vector<dispPtrT>& list) {
  traced("getAllChildsOfAsm(asmDsp,list)", [&] {
    if (!assembly) return;
    const int32_t kind = getDispatchType(assembly);
    const dispPtrT collection =
        objectNamed(assembly, kind == kSubassemblyOccurrence ? u"SubOccurrences" : u"Occurrences");
    long count = 0;
    // Unlike countOf, a failed count raises here, so an unreadable assembly is not mistaken for an
    // empty one.
    required(dispatchCallC().getLongProperty(collection.get(), _bstr_t(u"Count"), count));
    const IID& occurrenceIid = kind == 10 ? IID_Occurrence10 : IID_Occurrence;
    for (long index = 1; index <= count; ++index) {
      dispPtrT item;
      required(dispatchCallC().callMethodGetDispatch(collection.get(), _bstr_t(u"Item"), index, item));
      // A sub-occurrence is listed as the occurrence it shows, and the walk moves on without
      // entering it.
      if (getDispatchType(item.get()) == kSubOccurrence) {
        list.push_back(objectNamed(item.get(), u"ThisAsOccurrence"));
        continue;
      }
      // Added before the recursion, so a holder precedes its contents: a sub-assembly S with a and
      // b, followed by a part P, gives S, a, b, P.
      list.push_back(item);
      if (occurrence::subassembly(asInterface(item.get(), occurrenceIid).get()))
        getAllChildsOfAsm(item.get(), list);
    }
  });
}

bool isDocumentRepeatedInAsm(IDispatch* document, IDispatch* assembly, int /*iterations*/,
                             std::vector<dispPtrT>& instances) {
  return traced("isDocumentRepeatedInAsm(docDsp, asmDsp, iterations, instancesInParents)", [&] {
    std::vector<dispPtrT> all;
    getAllChildsOfAsm(assembly, all);
    int32_t count = 0;
    for (const dispPtrT& occurrence : all) {
      // Documents are compared by identity, not by file name, so occurrences count together when
      // they show the same loaded document.
      if (!sameObject(objectNamed(occurrence.get(), u"OccurrenceDocument").get(), document)) continue;
      ++count;
      instances.push_back(occurrence);
      // The second match settles the question. After a false answer, instances may still have
      // gained one entry, the single occurrence found.
      if (count > 1) return true;
    }
    return false;
  });
}

bool instancesRepeated(IDispatch* selection, std::vector<dispPtrT>& instances, IDispatch* assembly) {
  const mzComTraceScopeC scope("instancesRepeated");
  const int32_t count = collection::count(selection);
  for (int32_t index = 1; index <= count; ++index) {
    // The try sits inside the loop so that one item of another kind does not hide a repeated
    // document later in the selection.
    try {
      dispPtrT item = collection::item(selection, index);
      (void)resolveReferenceInPlace(item);
      const dispPtrT shown = objectNamed(item.get(), u"OccurrenceDocument");
      // The list is shared by all selected items and not cleared between them. If the first item's
      // document occurs once and the second's twice, it has gained three entries when this returns
      // true.
      if (isDocumentRepeatedInAsm(shown.get(), assembly, 0, instances)) return true;
    } catch (const _com_error&) {
      mzLogMessage("Selected item is not an occurrence type ");
    }
  }
  return false;
}

// There is no handler here, so a _com_error from a selected item reaches the caller, whereas
// instancesRepeated logs it and continues.
bool isSelectionRepeatedAmongSiblings(IDispatch* selection) {
  const int32_t count = collection::count(selection);
  for (int32_t index = 1; index <= count; ++index) {
    dispPtrT item = collection::item(selection, index);
    (void)resolveReferenceInPlace(item);
    const dispPtrT shown = objectNamed(item.get(), u"OccurrenceDocument");
    const dispPtrT parent = occurrence::parent(asInterface(item.get(), IID_Occurrence).get());
    // Siblings can be counted only when the parent is an occurrence collection; items with another
    // parent are passed over.
    if (getDispatchType(parent.get()) != kOccurrenceCollection) continue;
    // The selected occurrence is among its own siblings and counts as one, so a repeat needs two.
    // With siblings showing A, B, A and A selected, same is 1 after the first and 2 at the third.
    int32_t same = 0;
    const int32_t siblings = collection::count(parent.get());
    for (int32_t at = 1; at <= siblings; ++at) {
      const dispPtrT sibling = collection::item(parent.get(), at);
      if (!sameObject(objectNamed(sibling.get(), u"OccurrenceDocument").get(), shown.get())) continue;
      if (++same > 1) return true;
    }
  }
  return false;
}

int32_t resolveReferenceInPlace(dispPtrT& object) {
  if (getDispatchType(object.get()) == kReference)
    (void)dispatchCallC().getDispatchProperty(object.get(), _bstr_t(u"Object"), object);
  return 1;
}

dispPtrT resolveReference(const dispPtrT& object) {
  if (getDispatchType(object.get()) != kReference) return object;
  dispPtrT referred;
  if (dispatchCallC().getDispatchProperty(object.get(), _bstr_t(u"Object"), referred)) return dispPtrT();
  return referred;
}

bool isSameObject(IDispatch* a, IDispatch* b) { return sameObject(a, b); }

}  // namespace selink
