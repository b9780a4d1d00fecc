// Walks over the occurrence tree of a Solid Edge assembly.
#include "solidedge/seOccurrenceWalks.h"
#include "solidedge/secomtools.h"

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComLog.h"

namespace selink {

namespace {

// The Types of the objects these walks tell apart.
constexpr int32_t kSubassemblyOccurrence = -1879909116;
constexpr int32_t kSubOccurrence = -1020639365;

// A property read by name; empty when it fails.
dispPtrT objectProperty(IDispatch* object, const char16_t* name) {
  dispPtrT result;
  (void)dispatchCallC().getDispatchProperty(object, _bstr_t(name), result);
  return result;
}

// The count of a collection read by name; 0 when it fails.
long countOf(IDispatch* items) {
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
  if (dispatchCallC().callMethod(occurrence, _bstr_t(u"MakeAdjustablePart"), ignored)) throw adjustFailureS{};
}

// "Adjustable" := the 16-bit integer -1 on an assembly occurrence.
void markAssemblyAdjustable(IDispatch* occurrence) {
  if (dispatchCallC().putProperty(occurrence, _bstr_t(u"Adjustable"), _variant_t(static_cast<short>(-1))))
    throw adjustFailureS{};
}

void logNotAdjustable(IDispatch* document) {
  _bstr_t name;
  if (dispatchCallC().getStringProperty(document, _bstr_t(u"Name"), name)) name = _bstr_t();
  mzLogMessage(mzComStringC("Document ") + mzComStringC(name) + mzComStringC(" couldn`t be made adjustable"));
}

}  // namespace

dispPtrT getParentOcc(IDispatch* container, IDispatch* child) {
  return traced("getParentOcc( activeDoc, childOcc )", [&]() -> dispPtrT {
    const bool subassembly = getDispatchType(container) == kSubassemblyOccurrence;
    const dispPtrT children = objectProperty(container, subassembly ? u"SubOccurrences" : u"Occurrences");
    for (long index = countOf(children.get()); index >= 1; --index) {
      dispPtrT item = itemOf(children.get(), index);
      if (getDispatchType(item.get()) == kSubOccurrence)
        item = objectProperty(item.get(), u"ThisAsOccurrence");
      if (!item) continue;
      if (isSameObject(item.get(), child)) {
        container->AddRef();
        return dispPtrT(container);
      }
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
  identity->Release();
  return identity;
}

}  // namespace

void occurrenceHoldersC::walk(IDispatch* container) {
  // The children as getParentOcc meets them: last first, each before what lies below it, the
  // first container met kept.
  const bool subassembly = getDispatchType(container) == kSubassemblyOccurrence;
  const dispPtrT children = objectProperty(container, subassembly ? u"SubOccurrences" : u"Occurrences");
  for (long index = countOf(children.get()); index >= 1; --index) {
    dispPtrT item = itemOf(children.get(), index);
    if (getDispatchType(item.get()) == kSubOccurrence) item = objectProperty(item.get(), u"ThisAsOccurrence");
    if (!item) continue;
    if (IUnknown* identity = identityOf(item.get()); identity && !parents_.count(identity)) {
      container->AddRef();
      parents_.emplace(identity, parentS{item, dispPtrT(container)});
    }
    if (getDispatchType(item.get()) == kSubassemblyOccurrence) walk(item.get());
  }
}

dispPtrT occurrenceHoldersC::activeOccurrenceDocument(IDispatch* occurrence) {
  const dispPtrT application = objectProperty(occurrence, u"Application");
  const dispPtrT active = objectProperty(application.get(), u"ActiveDocument");
  if (!active) return active;
  if (!active_ || !isSameObject(active_.get(), active.get())) {
    parents_.clear();
    active_ = active;
    walk(active.get());
  }
  const auto found = parents_.find(identityOf(occurrence));
  if (found == parents_.end()) return active;
  const dispPtrT held = objectProperty(found->second.container.get(), u"OccurrenceDocument");
  return held ? held : active;
}

dispPtrT walkOccurrences(IDispatch* document, occurrenceVisitorF visitor, void* context) {
  const dispPtrT occurrences = objectProperty(document, u"Occurrences");
  const long count = countOf(occurrences.get());
  for (long index = 1; index <= count; ++index) {
    const dispPtrT occurrence = itemOf(occurrences.get(), index);
    const dispPtrT answer =
        getDispatchType(occurrence.get()) == kSubassemblyOccurrence
            ? walkOccurrences(objectProperty(occurrence.get(), u"OccurrenceDocument").get(), visitor, context)
            : visitor(occurrence.get(), context);
    if (answer) return answer;
  }
  return dispPtrT();
}

dispPtrT makeAdjustableVisitor(IDispatch* occurrence, void* flags) {
  const adjustableFlags& wanted = *static_cast<const adjustableFlags*>(flags);
  const dispPtrT document = objectProperty(occurrence, u"OccurrenceDocument");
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
  dispPtrT document;
  try {
    document = objectProperty(occurrence, u"OccurrenceDocument");
    const int32_t kind = getDispatchType(document.get());
    if (isPartDocType(kind) && flags.part) {
      makePartAdjustable(occurrence);
    } else if (isAssemblyDocType(kind)) {
      if (flags.assembly) markAssemblyAdjustable(occurrence);
      adjustableFlags visited = flags;
      (void)walkOccurrences(document.get(), makeAdjustableVisitor, &visited);
    }
    return true;
  } catch (const adjustFailureS&) {
  } catch (const _com_error&) {
  }
  logNotAdjustable(document.get());
  return false;
}

}  // namespace selink
