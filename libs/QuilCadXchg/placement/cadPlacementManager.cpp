/*
 * Finds the places where a part can be put into a CAD model and offers them to the host's
 * placement manager, held in handle_. InternalInitialize must obtain that handle first, then
 * placeDocument stores the document, clears the host's list and walks the model for classification
 * records, each usable one becoming a placement with parameters and a component path. The host
 * then either shows its dialog or the first registered strategy is executed at once. A strategy
 * can come back later with a placement to resolve its path or compute offsets, which relies on
 * document_, negativeParts_ and negativePartMode_ still being those of the run.
 */
#include "QuilCadXchg/placement/cadPlacementManager.h"

#include <algorithm>

#include "QuilCadComm/environment.h"
#include "QuilCadComm/userMessages.h"
#include "QuilCadXchg/placement/placementCall.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dPart.h"

namespace QuilCadXchg {

namespace {

constexpr const char* placementSection = "Placement";

// These are the methods the host can call by name. The second entry is bound to
// scriptOnDialogClosed rather than OnDialogClosed, because the status has to be turned into an
// exception for a script caller. The strings are the names the host uses, so renaming a C++ method
// must not change them.
constexpr auto managerMembers = proxyMemberTable<cadPlacementManagerC>(
    proxyMethod<&cadPlacementManagerC::SetHandle>("SetHandle"),
    proxyMethod<&cadPlacementManagerC::scriptOnDialogClosed>("OnDialogClosed"));

// Nothing else here refers to this object: its work is done by its constructor when the library's
// static objects are set up, so it is not dead code.
proxyAutoRegisterT<cadPlacementManagerC> registration;

// The text of a global option of the section "Placement".
mzComStringC placementOption(const mzComStringC& applicationName, const char* key, const char* defaultValue) {
  const auto options = QuilCadComm::getGlobalOptions(applicationName);
  return QuilCadComm::getGlobalOption(options, mzComStringC(placementSection), mzComStringC(key),
                                      mzComVariantC(defaultValue))
      .toString();
}

// The dialog is off only for the exact text "0".
bool dialogSwitchedOn(const mzComStringC& value) { return value != mzComStringC("0"); }

}  // namespace

const proxyMemberDescListS cadPlacementManagerC::descriptor =
    proxyDescribe<cadPlacementManagerC, proxyObjectC>("cadPlacementManagerC", managerMembers);

// Reads the two options with an empty application name and makes sure there is a host handle. It
// answers 1 only when the menu callback object cannot be obtained, and then
// placementPartDisplayName_ is not loaded either. Answer 0 does not prove that handle_ is valid,
// since the result of the callback is ignored.
unsigned cadPlacementManagerC::InternalInitialize() {
  return placementTraced("InternalInitialize()", [&]() -> unsigned {
    displayDialog_ = dialogSwitchedOn(placementOption(mzComStringC(), "PL_DisplayDialog", "1"));
    // A handle that was set earlier is kept, so repeated initialization does not ask the host to
    // start the assistant again.
    if (!handle_.isValid()) {
      mzComPtrC found;
      if (mzComGetActiveDispatch("iface.menuservice.callback", mzIDispatch::iid(), 0, found) != 0) {
        mzLogMessage("failed to retrieve iface.menuservice.callback");
        mzLogException();
        return 1;
      }
      // The host answers by handing its placement manager to SetHandle.
      (void)placementCall(mzIDispatchC(found), "CallbackStartAssistant", "iface.assistant.placeManager");
    }
    placementPartDisplayName_ = placementOption(mzComStringC(), "PL_PlacementPartDisplayName", "");
    return 0;
  });
}

// Only writes the trace. handle_ keeps its reference, so a later InternalInitialize finds it valid
// and skips the callback.
unsigned cadPlacementManagerC::InternalDeinitialize() {
  return placementTraced("InternalDeinitialize()", [] { return 0; });
}

// Replaces any handle held before. The answer 1 means success to the calling host, unlike the
// unsigned methods of this class, where 0 does.
int32_t cadPlacementManagerC::SetHandle(const mzIDispatchC& object) {
  handle_ = object;
  return 1;
}

// Translates between the two conventions: a status other than 0 becomes a script exception, and
// success becomes 1.
int32_t cadPlacementManagerC::scriptOnDialogClosed() {
  if (OnDialogClosed() != 0)
    proxyThrowExecuteException(mzComStringC("OnDialogClosed"), mzComStringC("Error in OnDialogClosed"), 1);
  return 1;
}

unsigned cadPlacementManagerC::Place(const m3dDocumentC& document) {
  return placementTraced("Place(document)", [&] { return placeDocument(nullptr, document); });
}

unsigned cadPlacementManagerC::PlaceWithServer(const mzIDispatchC& server, const m3dDocumentC& document) {
  return placementTraced("PlaceWithServer(server,document)",
                         [&] { return placeDocument(&server, document); });
}

// Shared body of Place and PlaceWithServer; server is null for the former. The order matters:
// document_ has to be set before CreatePlacements, which collects the negative parts from the
// member and not from its argument, and the old placements must be gone before new ones are added.
unsigned cadPlacementManagerC::placeDocument(const mzIDispatchC* server, const m3dDocumentC& document) {
  document_ = document;
  (void)ClearPlacements();           // always 0
  (void)CreatePlacements(document);  // host failures are not reported
  // With the dialog, the call returns after "Run" and document_ stays set, because
  // resolveComponentPath and calculateRelativePlacement read it while the user chooses. EndPlace
  // or OnDialogClosed ends this state.
  if (displayDialog_) {
    if (server) (void)placementCall(handle_, "SetServer", *server);
    (void)placementCall(handle_, "Run", document.getGenericName(-1));
    running_ = true;
    return 0;
  }
  // Without the dialog nobody chooses, so the placement and the strategy at index 0 are taken.
  // CreatePlacements adds the manual placement last, so index 0 is a placement found in the model
  // whenever the host accepted one.
  cadPlacementC placement;
  (void)GetPlacement(0, placement);  // always 0
  cadPlacementStrategyC* strategy = nullptr;
  (void)GetStrategy(0, strategy);  // always 0
  // GetStrategy added a reference for this caller, hence the release after Execute. With no
  // strategy registered nothing is executed and the answer is still 0.
  if (strategy) {
    mzComStringC text;
    (void)strategy->Execute(placement, text);  // what the strategy did is its own affair
    (void)strategy->release();
  }
  return 0;
}

// Ends a run from this side: drops the document, empties the host's list and tells the host with
// "EndRun". negativeParts_ is left alone and keeps its content until the next CreatePlacements.
unsigned cadPlacementManagerC::EndPlace() {
  return placementTraced("EndPlace()", [&] {
    document_ = m3dDocumentC();
    (void)ClearPlacements();  // always 0
    (void)placementCall(handle_, "EndRun");
    running_ = false;
    return 0;
  });
}

unsigned cadPlacementManagerC::LockUI() {
  return placementTraced("LockUI()", [&] {
    (void)placementCall(handle_, "LockUI");
    return 0;
  });
}

unsigned cadPlacementManagerC::UnlockUI() {
  return placementTraced("UnlockUI()", [&] {
    (void)placementCall(handle_, "UnlockUI");
    return 0;
  });
}

// Reads the option afresh for the given application and leaves displayDialog_ untouched, so the
// answer can differ from what placeDocument will do, which uses the value read during
// initialization.
unsigned cadPlacementManagerC::getDisplayDialogOption(const mzComStringC& applicationName, bool& pResult) {
  return placementTraced("getDisplayDialogOption(appName,pResult)", [&] {
    pResult = dialogSwitchedOn(placementOption(applicationName, "PL_DisplayDialog", "1"));
    return 0;
  });
}

// Answers from the list that the last CreatePlacements collected, without walking the model.
// Before a first run the list has not been filled from any document.
unsigned cadPlacementManagerC::HasModelNegativeParts(bool& pResult) {
  return placementTraced("HasModelNegativeParts(pResult)", [&] {
    pResult = negativeParts_.count() > 0;
    return 0;
  });
}

unsigned cadPlacementManagerC::getModelNegativeParts(cadNegativePartListT& pResults) {
  return placementTraced("getModelNegativeParts(pResults)", [&] {
    pResults = negativeParts_;
    return 0;
  });
}

// The host reports here that its dialog is gone, so unlike EndPlace nothing is sent back to it and
// its placement list is not cleared. Only the local state of the run is reset.
unsigned cadPlacementManagerC::OnDialogClosed() {
  return placementTraced("OnDialogClosed()", [&] {
    document_ = m3dDocumentC();
    running_ = false;
    return 0;
  });
}

// A null strategy is refused with cadPlacementNoStrategy before the host is called. The cast to
// proxyObjectC passes the strategy to placementCall as the proxy object it derives from; what the
// host answers is not reported.
unsigned cadPlacementManagerC::sendStrategy(const char* method, cadPlacementStrategyC* strategy) {
  if (!strategy) return cadPlacementNoStrategy;
  (void)placementCall(handle_, method, static_cast<proxyObjectC*>(strategy));
  return 0;
}

unsigned cadPlacementManagerC::RegisterStrategy(cadPlacementStrategyC* strategy) {
  return placementTraced("RegisterStrategy(strategy)",
                         [&] { return sendStrategy("RegisterStrategy", strategy); });
}

unsigned cadPlacementManagerC::UnregisterStrategy(cadPlacementStrategyC* strategy) {
  return placementTraced("UnregisterStrategy(strategy)",
                         [&] { return sendStrategy("UnregisterStrategy", strategy); });
}

unsigned cadPlacementManagerC::GetCountStrategies(int32_t& pOutResult) {
  return placementTraced("GetCountStrategies(pOutResult)", [&] {
    pOutResult = placementCall(handle_, "GetCountStrategies").toInt();
    return 0;
  });
}

// On success the caller owns one reference and must release it, as placeDocument does. In every
// other case, such as an index without a strategy or an object that does not yield the native
// pointer, pOutStrategy is null while the status is still 0, so callers have to test the pointer.
unsigned cadPlacementManagerC::GetStrategy(int32_t nr, cadPlacementStrategyC*& pOutStrategy) {
  return placementTraced("GetStrategy(nr,pOutStrategy)", [&] {
    pOutStrategy = nullptr;
    const mzIDispatchC object = placementCall(handle_, "GetStrategy", nr).toDispatch();
    // The host hands back a strategy registered earlier: a proxy object of this library.
    const mzComPtrT<mzIComNativePointer> native(object);
    // The pointer comes back untyped, so the class name asked for and the type of the cast below
    // must stay the same. The reference is added while object still holds the host's result;
    // without it the strategy could be destroyed once that result is released.
    void* strategy = nullptr;
    if (native.isValid() &&
        native->getNativePointer(mzComStringC("cadPlacementStrategyC"), proxyModuleMarker(), strategy) == 0) {
      pOutStrategy = static_cast<cadPlacementStrategyC*>(strategy);
      (void)pOutStrategy->addRef();  // the caller's reference
    }
    return 0;
  });
}

unsigned cadPlacementManagerC::GetCountPlacements(int32_t& pOutResult) {
  return placementTraced("GetCountPlacements(pOutResult)", [&] {
    pOutResult = placementCall(handle_, "GetCountPlacements").toInt();
    return 0;
  });
}

unsigned cadPlacementManagerC::GetPlacement(int32_t nr, cadPlacementC& ppOutResult) {
  return placementTraced("GetPlacement(nr,ppOutResult)", [&] {
    ppOutResult = cadPlacementC(placementCall(handle_, "GetPlacement", nr).toDispatch());
    return 0;
  });
}

unsigned cadPlacementManagerC::IsPlacementSupported(const cadPlacementC& placement, bool& pOutResult) {
  return placementTraced("IsPlacementSupported(placement,pOutResult)", [&] {
    mzIDispatchC object;
    (void)placement.GetDispatch(object);  // always 0
    // A local variable with a fixed start value receives the answer, so pOutResult is false, and
    // not its former content, when the host gives no usable result.
    bool supported = false;
    (void)placementCall(handle_, "IsPlacementSupported", object).getExt(supported);  // empty: false
    pOutResult = supported;
    return 0;
  });
}

unsigned cadPlacementManagerC::AddPlacement(const cadPlacementC& placement) {
  return placementTraced("AddPlacement(placement)", [&] {
    mzIDispatchC object;
    (void)placement.GetDispatch(object);  // always 0
    (void)placementCall(handle_, "AddPlacement", object);
    return 0;
  });
}

unsigned cadPlacementManagerC::ClearPlacements() {
  return placementTraced("ClearPlacements()", [&] {
    (void)placementCall(handle_, "ClearPlacements");
    return 0;
  });
}

// The parameter is created by the host but belongs to no placement yet;
// cadPlacementC::AddParameter attaches it, as CreatePointAxisPlacement shows.
unsigned cadPlacementManagerC::CreatePlacementParameter(const mzComStringC& name, const mzComStringC& type,
                                                        const mzComVariantC& value,
                                                        cadPlacementParameterC& pOutResult) {
  return placementTraced("CreatePlacementParameter(name,type,value,pOutResult)", [&] {
    pOutResult = cadPlacementParameterC(
        placementCall(handle_, "CreatePlacementParameter", name, type, value).toDispatch());
    return 0;
  });
}

// The texts reach the host method in exactly the order given, so each caller below must keep that
// method's argument order. Preview comes before mident when both are passed. As the template is
// defined in this source file, a call from another one would find no definition to instantiate.
template <class... Texts>
cadPlacementC cadPlacementManagerC::createWith(const char* method, const Texts&... texts) {
  return cadPlacementC(placementCall(handle_, method, texts...).toDispatch());
}

// Creating a placement does not put it into the host's list. CreatePlacements does that separately
// with AddPlacement, after IsPlacementSupported has answered true.
unsigned cadPlacementManagerC::CreatePlacement(const mzComStringC& name, const mzComStringC& displayName,
                                               const mzComStringC& type, cadPlacementC& pOutResult) {
  return placementTraced("CreatePlacement(name,displayName,type,pOutResult)", [&] {
    pOutResult = createWith("CreatePlacement", name, displayName, type);
    return 0;
  });
}

unsigned cadPlacementManagerC::CreatePlacementWithMIdent(const mzComStringC& name,
                                                         const mzComStringC& displayName,
                                                         const mzComStringC& type, const mzComStringC& mident,
                                                         cadPlacementC& pOutResult) {
  return placementTraced("CreatePlacementWithMIdent(name,displayName,type,mident,pOutResult)", [&] {
    pOutResult = createWith("CreatePlacementWithMIdent", name, displayName, type, mident);
    return 0;
  });
}

unsigned cadPlacementManagerC::CreatePlacementWithPreview(const mzComStringC& name,
                                                          const mzComStringC& displayName,
                                                          const mzComStringC& type,
                                                          const mzComStringC& preview,
                                                          cadPlacementC& pOutResult) {
  return placementTraced("CreatePlacementWithPreview(name,displayName,type,preview,pOutResult)", [&] {
    pOutResult = createWith("CreatePlacementWithPreview", name, displayName, type, preview);
    return 0;
  });
}

unsigned cadPlacementManagerC::CreatePlacementWithPreviewAndMIdent(
    const mzComStringC& name, const mzComStringC& displayName, const mzComStringC& type,
    const mzComStringC& preview, const mzComStringC& mident, cadPlacementC& pOutResult) {
  return placementTraced(
      "CreatePlacementWithPreviewAndMIdent(name,displayName,type,preview,mident,pOutResult)", [&] {
        pOutResult =
            createWith("CreatePlacementWithPreviewAndMIdent", name, displayName, type, preview, mident);
        return 0;
      });
}

unsigned cadPlacementManagerC::SetAllowAutoRepeat(int32_t value) {
  return placementTraced("SetAllowAutoRepeat(value)", [&] {
    (void)placementCall(handle_, "SetAllowAutoRepeat", value);
    return 0;
  });
}

unsigned cadPlacementManagerC::GetAllowAutoRepeat(int32_t& pOutValue) {
  return placementTraced("GetAllowAutoRepeat(pOutValue)", [&] {
    int32_t flag = 0;
    (void)placementCall(handle_, "GetAllowAutoRepeat").getExtFlag(flag);  // no flag: 0
    pOutValue = flag;
    return 0;
  });
}

// The host's method has a different name, "OnPlacementFinished". The value is passed on unchanged.
unsigned cadPlacementManagerC::NotifyPlacementFinished(int32_t succeeded) {
  return placementTraced("NotifyPlacementFinished(succeeded)", [&] {
    (void)placementCall(handle_, "OnPlacementFinished", succeeded);
    return 0;
  });
}

// Rebuilds negativeParts_ and then starts the walk with an empty path and the identity as
// position, as the root document has no parent. document_ must already be set. A document that is
// neither part nor assembly gets only the manual placement.
unsigned cadPlacementManagerC::CreatePlacements(const m3dDocumentC& document) {
  return placementTraced("CreatePlacements(document)", [&] {
    negativeParts_.removeAll();
    // The negative parts of the document Place holds; without memory for them nothing is placed.
    if (InternalGetModelNegativeParts(document_, negativeParts_) != 0) return 1u;
    cadComponentPathT path;
    const matrixC4x4<double> position = matrixC4x4<double>::identity();
    // Host failures are not reported; the walks answer 1 only when memory ran out.
    unsigned walked = 0;
    if (m3dPartC::isValidClass(document))
      walked = CreatePlacements(position, m3dPartC(document), path);
    else if (m3dAsmC::isValidClass(document))
      walked = CreatePlacements(position, m3dAsmC(document), path);
    // Every document can be placed by hand; this placement is registered last.
    cadPlacementC manual;
    (void)CreatePlacement(mzComStringC("Manuell"), QuilCadComm::translateModuleText("Mittels CAD"),
                          mzComStringC("Manual"), manual);  // always 0
    bool supported = false;
    (void)IsPlacementSupported(manual, supported);  // always 0
    if (supported) (void)AddPlacement(manual);
    // The status of the walk is returned only here, so the manual placement is offered even after
    // a walk that ran out of memory. The lambda's return type is deduced, which is why the early
    // return is written 1u: it must be unsigned like walked.
    return walked;
  });
}

namespace {

// The classification "zkt" of a document's classification text, found by a pattern holding only
// that "NAME"; an empty view when there is none. The parsed text lives in holder.
mDocClassifyInfoC zktClassification(const mzComStringC& text, metaObjectC& holder) {
  holder = metaObjectVirtualDataBaseC::createFromString(text, true, 0);
  const mDocClassifyListC classifications(holder.getThis(), false);
  return mDocClassifyInfoC(classifications.findByItemAttr(mzComStringC("NAME"), mzComStringC("zkt")), false);
}

}  // namespace

unsigned cadPlacementManagerC::createClassified(const matrixC4x4<double>& position,
                                                const m3dDocumentC& document,
                                                const mzComStringC& classification,
                                                const cadComponentPathT& pathData) {
  // holder must outlive place, which is only a view into the parsed text, so it is declared here
  // and stays alive during the whole CreatePlacements call.
  metaObjectC holder;
  const mDocClassifyInfoC place = zktClassification(classification, holder);
  return CreatePlacements(position, document, place, pathData);
}

unsigned cadPlacementManagerC::CreatePlacements(const matrixC4x4<double>& position, const m3dPartC& part,
                                                cadComponentPathT& pathData) {
  return placementTraced("CreatePlacements(position,part,pathData)", [&] {
    return createClassified(
        position, part, part.getPartAttr().getClassificationInfo(metaObjectVirtualDataBaseC::ATTRVALUEREF),
        pathData);
  });
}

// Creates the placements of the assembly itself under the current path, then descends into its
// members. The path is extended by the member's position before each descent and shortened again
// afterwards, also on failure, so the caller gets it back unchanged. A part at position 0 in a
// subassembly at position 2 of the root is thus reached with the path 2, 0.
unsigned cadPlacementManagerC::CreatePlacements(const matrixC4x4<double>& position, const m3dAsmC& asmb,
                                                cadComponentPathT& pathData) {
  return placementTraced("CreatePlacements(position,asmb,pathData)", [&] {
    (void)createClassified(position, asmb,
                           asmb.getAsmAttr().getClassificationInfo(metaObjectVirtualDataBaseC::ATTRVALUEREF),
                           pathData);  // always 0
    const m3dMembersC members = asmb.getMembers();
    // i is the position written into the path, k the index in the member list. For the parts A, N,
    // B with N negative, mode 0 gives A 0 and B 2, as N uses up position 1 without placements.
    // Mode 1 gives A 0 and B 1. In any other mode N gets placements of its own at position 1 and B
    // has 2. Members that are neither part nor assembly do not advance i.
    int32_t i = 0;
    for (int32_t k = 0; k < members.countItems(); ++k) {
      const m3dMemberC member = members.getItem(k);
      // Example without rotation: a member shifted by (10, 0, 0) in an assembly at (0, 5, 0) gives
      // child the position (10, 5, 0), which then serves as the position for everything below that
      // member.
      const m3dDocumentC document = member.getDocument();
      // The member's matrix applies first, then the assembly's position.
      const matrixC4x4<double> child = matrixC4x4<double>::applyThen(member.getMatrix(), position);
      if (m3dPartC::isValidClass(document)) {
        const m3dPartC part(document);
        if (part.isNegative() && negativePartMode_ == 0) {
          ++i;  // occupies a position, gets no placements
          continue;
        }
        if (part.isNegative() && negativePartMode_ == 1) continue;        // neither
        if (!pathData.add(i)) return 1;                                   // out of memory
        const unsigned status = CreatePlacements(child, part, pathData);  // 1 only without memory
        (void)pathData.remove(pathData.count() - 1);
        if (status != 0) return 1;
        ++i;
      } else if (m3dAsmC::isValidClass(document)) {
        if (!pathData.add(i)) return 1;  // out of memory
        const unsigned status =
            CreatePlacements(child, m3dAsmC(document), pathData);  // 1 only without memory
        (void)pathData.remove(pathData.count() - 1);
        if (status != 0) return 1;
        ++i;
      }
    }
    return 0;
  });
}

// Turns each matching class record of one document into a placement and adds those the host
// supports. A record that lacks a needed variable is skipped and the others still count, so the
// answer is 0 in all cases.
unsigned cadPlacementManagerC::CreatePlacements(const matrixC4x4<double>& position,
                                                const m3dDocumentC& document, const mDocClassifyInfoC& place,
                                                const cadComponentPathT& pathData) {
  return placementTraced("CreatePlacements(position,document,place,pathData)", [&] {
    // Classes whose own "CLASSID" is the placement class: a pattern holding only that id (a class
    // naming it among its parents only does not match).
    metaObjectC pattern = metaObjectVirtualDataBaseC::create(mDocClassifyIdInfoC::getClassKey(), true);
    (void)metaObjectC(pattern.addAttr(mzComStringC("CLASSID")), false)
        .appendAttr(metaNewStringNode(mzComStringC("ZKT_CP_PLACE_PA")));
    metaNodeListT records;
    (void)place.getClassIdList().collectItemsByPattern(pattern, records);  // the count
    for (uint32_t k = 0; k < records.count(); ++k) {
      cadPlacementC placement;
      if (CreatePointAxisPlacement(position, document, mDocClassifyIdInfoC(records[k], false), pathData,
                                   placement) != 0)
        continue;  // a record without the placement variables
      bool supported = false;
      (void)IsPlacementSupported(placement, supported);  // always 0
      if (supported) (void)AddPlacement(placement);
    }
    return 0;
  });
}

namespace {

bool isNegativePart(const m3dDocumentC& document) {
  return m3dPartC::isValidClass(document) && m3dPartC(document).isNegative();
}

// The document of the member at position of the assembly counted as counts says (members it does
// not count are passed over); an empty document when no member has that position.
template <class Counts>
m3dDocumentC memberAt(const m3dDocumentC& assembly, int32_t position, Counts counts) {
  // Stepping into something that is not an assembly gives an empty document, as does a negative or
  // too large position. Example: with A, N, B and a counts that rejects N, position 1 gives B,
  // because N is passed over without raising counted.
  if (!m3dAsmC::isValidClass(assembly)) return m3dDocumentC();
  const m3dMembersC members = m3dAsmC(assembly).getMembers();
  int32_t counted = 0;
  for (int32_t k = 0; k < members.countItems(); ++k) {
    const m3dDocumentC member = members.getItem(k).getDocument();
    if (!counts(member)) continue;
    if (counted == position) return member;
    ++counted;
  }
  return m3dDocumentC();
}

}  // namespace

// Searches the assembly tree depth first and stops at the first negative part. It looks at the
// document given, whereas HasModelNegativeParts answers from the collected list.
unsigned cadPlacementManagerC::InternalHasModelNegativeParts(const m3dDocumentC& document, bool& pResult) {
  return placementTraced("InternalHasModelNegativeParts(document,pResult)", [&]() -> unsigned {
    if (!m3dAsmC::isValidClass(document)) {
      pResult = isNegativePart(document);
      return 0;
    }
    const m3dMembersC members = m3dAsmC(document).getMembers();
    for (int32_t k = 0; k < members.countItems(); ++k) {
      if (InternalHasModelNegativeParts(members.getItem(k).getDocument(), pResult) != 0) return 1;
      // Leaving at once is needed for the result: the next member would otherwise overwrite true
      // with its own answer.
      if (pResult) return 0;
    }
    return 0;
  });
}

// Appends the negative parts in depth-first member order and does not empty pResults first, which
// is what lets the recursion share one list; CreatePlacements clears it beforehand. A part used by
// two members is appended twice.
unsigned cadPlacementManagerC::InternalGetModelNegativeParts(const m3dDocumentC& document,
                                                             cadNegativePartListT& pResults) {
  return placementTraced("InternalGetModelNegativeParts(document,pResults)", [&]() -> unsigned {
    if (!m3dAsmC::isValidClass(document)) {
      if (isNegativePart(document) && !pResults.add(m3dPartC(document))) return 1;  // out of memory
      return 0;
    }
    const m3dMembersC members = m3dAsmC(document).getMembers();
    for (int32_t k = 0; k < members.countItems(); ++k) {
      if (InternalGetModelNegativeParts(members.getItem(k).getDocument(), pResults) != 0) return 1;
    }
    return 0;
  });
}

// Rewrites a path that counts every member into one that leaves out negative parts. The entries
// are appended, so pResults should be empty on entry. After memory ran out it holds the levels
// converted so far.
unsigned cadPlacementManagerC::translateComponentPath(const m3dDocumentC& document,
                                                      const cadPlacementC& placement,
                                                      cadComponentPathT& pResults) {
  return placementTraced("translateComponentPath(document,placement,pResults)", [&] {
    int32_t levels = 0;
    (void)placement.GetCountComponentPathEntries(levels);  // always 0
    m3dDocumentC current = document;
    for (int32_t level = 0; level < levels; ++level) {
      int32_t position = 0;
      (void)placement.GetComponentPathEntry(level, position);  // always 0
      // kept counts the members before position that are not negative parts. For A, N, B with N
      // negative, position 2 becomes 1: A is counted, N is not. The descent below still uses the
      // original position, since it counts all members.
      int32_t kept = 0;
      if (m3dAsmC::isValidClass(current)) {
        const m3dMembersC members = m3dAsmC(current).getMembers();
        for (int32_t k = 0; k < position && k < members.countItems(); ++k) {
          if (!isNegativePart(members.getItem(k).getDocument())) ++kept;
        }
      }
      if (!pResults.add(kept)) return 1;  // out of memory
      current = memberAt(current, position, [](const m3dDocumentC&) { return true; });
    }
    return 0;
  });
}

// Follows the path from document_ down, one member per level. A path without entries gives
// document_ itself, and once a level finds no member the result stays empty.
unsigned cadPlacementManagerC::resolveComponentPath(const cadPlacementC& placement,
                                                    m3dDocumentC& pOutResult) {
  return placementTraced("resolveComponentPath(placement,pOutResult)", [&] {
    int32_t levels = 0;
    (void)placement.GetCountComponentPathEntries(levels);  // always 0
    m3dDocumentC current = document_;
    // Positions count as the placements wrote them: negative parts occupy one unless the mode is 1.
    const auto counts = [&](const m3dDocumentC& member) {
      // The mode is read now, not when the placement was created. With A, N, B, position 1 means N
      // in mode 0 but B in mode 1, so the mode must not change between creating placements and
      // resolving them.
      return negativePartMode_ != 1 || !isNegativePart(member);
    };
    for (int32_t level = 0; level < levels; ++level) {
      int32_t position = 0;
      (void)placement.GetComponentPathEntry(level, position);  // always 0
      current = memberAt(current, position, counts);
    }
    pOutResult = current;
    return 0;
  });
}

namespace {

// The value of the placement's parameter of that name (empty when it has none).
mzComVariantC parameterValue(const cadPlacementC& placement, const char* name) {
  cadPlacementParameterC parameter;
  (void)placement.GetParameter(mzComStringC(name), parameter);  // always 0
  mzComVariantC value;
  (void)parameter.GetValue(value);  // always 0
  return value;
}

// The matrix a value holds; the identity when it holds none.
matrixC4x4<double> matrixValue(const mzComVariantC& value) {
  matrixC4x4<double> matrix = matrixC4x4<double>::identity();
  (void)value.getMatrix(matrix.m);  // unchanged unless it holds a matrix
  return matrix;
}

}  // namespace

// Works on the parameters that CreatePointAxisPlacement stored in the placement and on the
// negative parts of the last CreatePlacements. A model without negative parts gives 0 for any
// targetUnitFactor, even 0, as that check comes first. On status 1 pOutResult is left as it was.
unsigned cadPlacementManagerC::CalculatePartConnectionPlacementOffset(const cadPlacementC& placement,
                                                                      double targetUnitFactor,
                                                                      double& pOutResult) {
  return placementTraced(
      "CalculatePartConnectionPlacementOffset(placement,targetUnitFactor,pOutResult)", [&]() -> unsigned {
        bool negative = false;
        if (HasModelNegativeParts(negative) != 0) return 1;
        if (!negative) {
          pOutResult = 0;
          return 0;
        }
        // The result is scaled by u / targetUnitFactor: no result for a zero divisor.
        if (targetUnitFactor == 0) return 1;
        double unit = 0;
        (void)parameterValue(placement, "UnitBase").getExtConverted(unit);  // none: 0
        const matrixC4x4<double> world =
            matrixValue(parameterValue(placement, "ConnectionPointPositionInWorld"));
        const mzComStringC direction = parameterValue(placement, "DirectionName").toString();
        int32_t negated = 0;
        (void)parameterValue(placement, "DirectionNegative").getExtConverted(negated);  // none: 0
        // The first three values of rows 0, 1 and 2 are the frame's X, Y and Z directions in world
        // coordinates, and elements 12 to 14 hold its position. "Y" therefore picks elements 4, 5
        // and 6.
        vectorC3d<double> axis;
        for (int32_t row = 0; row < 3; ++row) {
          if (direction == mzComStringC(row == 0 ? "X" : row == 1 ? "Y" : "Z"))
            axis = {world.m[4 * row], world.m[4 * row + 1], world.m[4 * row + 2]};
        }
        // The position of the connection point measured along the axis from the world origin: for
        // the point (10, 0, 5) and the axis (1, 0, 0) it is 10.
        const double connection = vectorC3d<double>{world.m[12], world.m[13], world.m[14]}.dot(axis);
        double offset = connection;
        // For review: top starts at 0 and the test below compares before, the
        // second-largest extent met, not top; the expected offsets rely on both.
        double top = 0;
        double before = 0;
        for (uint32_t k = 0; k < negativeParts_.count(); ++k) {
          const m3dPartC& part = negativeParts_[k];
          const pageMemC<vectorC3d<double>> corners = part.getBoundingBox().getPoints().getPoints();
          // A missing corner reads as the origin.
          const auto corner = [&](uint32_t n) {
            return n < corners.count() ? corners[n] : vectorC3d<double>{};
          };
          const matrixC4x4<double> frame = part.getMatrix();
          // The box corners are in the part's own coordinates, so they go through its matrix
          // before being measured along the axis. The farther one counts: corners at 2 and 7 give
          // the extent 7.
          const double extent =
              std::max(frame.transformPoint(corner(0)).dot(axis), frame.transformPoint(corner(1)).dot(axis));
          if (extent > top) {
            before = top;
            top = extent;
          }
        }
        if (before < connection) offset = connection - top;
        if (negated != 0) offset = -offset;
        // Converts from the document's unit to the target's: with a unit of 1, a targetUnitFactor
        // of 10 and an offset of 50 the result is 5. A placement without "UnitBase" has unit 0 and
        // so gives 0.
        pOutResult = unit / targetUnitFactor * offset;
        return 0;
      });
}

namespace {

// The text after the last "," (the whole text without one).
mzComStringC afterLastComma(const mzComStringC& text) {
  // For "A,B" the comma is at index 1 and the text from index 2 on is "B". A comma at the very end
  // leaves an empty text.
  const int32_t comma = text.lastIndexOf(mzComStringC(","));
  return comma < 0 ? text : text.mid(comma + 1);
}

// The document's length unit ("UNITBASE"; 0 when it holds none).
double unitBaseOf(const m3dDocumentC& document) {
  return document.getDocPrefs().getUnitBase(metaObjectVirtualDataBaseC::ATTRVALUEREF);
}

}  // namespace

// Builds one complete placement from a class record: name, parameters and component path. It is
// not added to the host's list here; the caller decides that. On status 1 pOutResult is untouched.
unsigned cadPlacementManagerC::CreatePointAxisPlacement(const matrixC4x4<double>& position,
                                                        const m3dDocumentC& document,
                                                        const mDocClassifyIdInfoC& place,
                                                        const cadComponentPathT& pathData,
                                                        cadPlacementC& pOutResult) {
  return placementTraced(
      "CreatePointAxisPlacement(position,document,place,pathData,pOutResult)", [&]() -> unsigned {
        const mzComStringC type = place.getClassId(metaObjectVirtualDataBaseC::ATTRVALUEREF);
        const mzComStringC mident = document.getMIdent(metaObjectVirtualDataBaseC::ATTRVALUEREF);
        const mzComStringC pointId = place.getVarValueById(mzComStringC("ZKT_3DID001"), mzComStringC());
        const mzComStringC axisName =
            place.getVarValueById(mzComStringC("ZKT_CP_PLACE_AXIS_NAME"), mzComStringC());
        const mzComStringC axisDirection =
            place.getVarValueById(mzComStringC("ZKT_CP_PLACE_AXIS_DIR"), mzComStringC());
        const mzComStringC pointName = afterLastComma(pointId);
        mzComStringC partText;
        // The option names a creation setting of the document whose value is shown in brackets
        // after the point name. Without the option, or when the setting is empty, the generic name
        // takes its place, for example "P1 (BOLT)".
        if (!placementPartDisplayName_.isEmpty()) {
          const mDocumentCreationOptionsC options(
              document.getSafeAttr(mDocumentCreationOptionsC::getClassKey()), false);
          partText = options.getSetting(placementPartDisplayName_, 0).getVal();
        }
        if (partText.isEmpty()) partText = document.getGenericName(-1);
        const mzComStringC displayName = pointName + mzComStringC(" (") + partText + mzComStringC(")");
        // Point, axis and direction are all required. The test stands before the first host call,
        // so an incomplete record leaves no half-built placement behind.
        if (pointId.isEmpty() || axisName.isEmpty() || axisDirection.isEmpty()) return 1;

        cadPlacementC placement;
        (void)CreatePlacementWithMIdent(pointName, displayName, type, mident, placement);  // always 0
        // An assembly places itself: its connection frame is the identity.
        matrixC4x4<double> inPart = matrixC4x4<double>::identity();
        if (m3dPartC::isValidClass(document))
          inPart = m3dPartC(document).getConnections().findConnPoint(pointName).getMatrix();
        // CalculatePartConnectionPlacementOffset reads four of these back by name, so a name
        // changed only here would silently turn into an empty value there. "PointName" keeps the
        // full id, while the placement itself is named by its last section. The world matrix
        // applies the point's frame first and the document's position second: a point at (0, 0, 3)
        // in an unrotated part at (10, 5, 0) ends up at (10, 5, 3).
        const struct {
          const char* name;
          const char* type;
          mzComVariantC value;
        } parameters[] = {
            {"PointName", "string", mzComVariantC(pointId)},
            {"DirectionName", "string", mzComVariantC(axisName)},
            {"DirectionNegative", "integer", mzComVariantC(axisDirection.toInt())},
            {"ConnectionPointPositionInPart", "matrixC4x4Dbl", mzComVariantC::fromMatrix(inPart.m)},
            {"ConnectionPointPositionInWorld", "matrixC4x4Dbl",
             mzComVariantC::fromMatrix(matrixC4x4<double>::applyThen(inPart, position).m)},
            {"UnitBase", "double", mzComVariantC(unitBaseOf(document))},
        };
        for (const auto& p : parameters) {
          cadPlacementParameterC parameter;
          (void)CreatePlacementParameter(mzComStringC(p.name), mzComStringC(p.type), p.value,
                                         parameter);  // always 0
          (void)placement.AddParameter(parameter);    // always 0
        }
        // Entries are added from the root downwards, the order in which resolveComponentPath and
        // translateComponentPath read them.
        for (uint32_t k = 0; k < pathData.count(); ++k)
          (void)placement.AddComponentPathEntry(pathData[k]);  // always 0
        pOutResult = placement;
        return 0;
      });
}

namespace {

// The matrix with its position times scale.
matrixC4x4<double> withScaledPosition(matrixC4x4<double> matrix, double scale) {
  // matrix is a copy, so the caller's stays as it is. Only the position changes: (1, 2, 3) with
  // scale 10 becomes (10, 20, 30), and the rotation part is kept, which leaves the matrix fit for
  // invertRigid.
  matrix.setTranslation(matrix.getTranslation() * scale);
  return matrix;
}

}  // namespace

// Expresses the object's position relative to the member the placement points to, carried on
// through matrix and the inverse of second. It needs document_ for both the unit and the path, so
// it belongs to a run in progress. On status 1 neither output is written.
unsigned cadPlacementManagerC::calculateRelativePlacement(const m3dGeomOpBaseC& object,
                                                          const cadPlacementC& placement,
                                                          const matrixC4x4<double>& matrix, double factor,
                                                          const matrixC4x4<double>& second,
                                                          double targetFactor, matrixC4x4<double>& pOutResult,
                                                          bool& pOutIsTarget) {
  return placementTraced(
      "calculateRelativePlacement(object,placement,matrix,factor,second,targetFactor,pOutResult,"
      "pOutIsTarget)",
      [&]() -> unsigned {
        const double unit = unitBaseOf(document_);
        // Positions are scaled by factor / unit and by targetFactor / factor: no result for a zero
        // divisor.
        if (factor == 0 || unit == 0) return 1;
        m3dDocumentC target;
        (void)resolveComponentPath(placement, target);  // always 0
        // Document positions are divided by the document's unit and multiplied by factor: with
        // unit 10 and factor 1, a position of 50 becomes 5. matrix and second enter the product
        // unscaled, so their positions have to be in that same measure already.
        const double toModel = factor / unit;
        // When the path leads to no document, the identity stands in and the object's own matrix
        // is used as it is.
        const matrixC4x4<double> member = withScaledPosition(
            target.isValidObj() ? target.getMatrix() : matrixC4x4<double>::identity(), toModel);
        const matrixC4x4<double> own = withScaledPosition(object.getMatrix(), toModel);
        // Read from the inside out, the steps are: own, back out of the member's frame, then
        // matrix, then back out of second. Matrix products do not commute, so the nesting must
        // stay in this order.
        const matrixC4x4<double> relative = matrixC4x4<double>::applyThen(
            matrixC4x4<double>::applyThen(matrixC4x4<double>::applyThen(own, member.invertRigid()), matrix),
            second.invertRigid());
        // The product is still in the measure of factor; this brings it to the target's. With
        // factor 1 and targetFactor 100, a position of 5 becomes 500.
        pOutResult = withScaledPosition(relative, targetFactor / factor);
        // Compares the identity of the two objects, not their content: a different document with
        // equal data does not count as the target.
        pOutIsTarget = target.getThis() == object.getDocument().getThis();
        return 0;
      });
}

unsigned cadPlacementManagerC::getNegativePartMode(int32_t& mode) const {
  mode = negativePartMode_;
  return 0;
}

// CreatePlacements and resolveComponentPath both depend on the mode: 0 lets negative parts occupy
// a position without placements, 1 ignores them, any other value treats them like normal parts.
// The value is not checked, and placements that already exist keep the paths written under the old
// mode.
unsigned cadPlacementManagerC::setNegativePartMode(int32_t mode) {
  negativePartMode_ = mode;
  return 0;
}

unsigned cadPlacementManagerC::getPlacementPartDisplayName(mzComStringC& name) const {
  name = placementPartDisplayName_;
  return 0;
}

// Replaces the name read from the options until the next InternalInitialize reads it again. An
// empty name makes new placements show the generic name; existing ones keep their text.
unsigned cadPlacementManagerC::setPlacementPartDisplayName(const mzComStringC& name) {
  placementPartDisplayName_ = name;
  return 0;
}

}  // namespace QuilCadXchg
