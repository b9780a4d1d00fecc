#include "QuilCadXchg/placement/cadPlacementManager.h"

#include "QuilCadComm/environment.h"
#include "QuilCadComm/userMessages.h"
#include "QuilCadXchg/placement/placementCall.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"

namespace QuilCadXchg {

namespace {

constexpr const char* placementSection = "Placement";

constexpr auto managerMembers = proxyMemberTable<cadPlacementManagerC>(
    proxyMethod<&cadPlacementManagerC::SetHandle>("SetHandle"),
    proxyMethod<&cadPlacementManagerC::scriptOnDialogClosed>("OnDialogClosed"));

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

unsigned cadPlacementManagerC::InternalInitialize() {
  return placementTraced("InternalInitialize()", [&]() -> unsigned {
    displayDialog_ = dialogSwitchedOn(placementOption(mzComStringC(), "PL_DisplayDialog", "1"));
    if (!handle_.isValid()) {
      mzComPtrC found;
      if (mzComGetActiveDispatch("iface.menuservice.callback", mzIDispatch::iid(), 0, found) != 0) {
        mzLogMessage(__FILE__, __LINE__, "failed to retrieve iface.menuservice.callback");
        mzLogException(__FILE__, __LINE__);
        return 1;
      }
      // The host answers by handing its placement manager to SetHandle.
      (void)placementCall(mzIDispatchC(found), "CallbackStartAssistant",
                          {mzComVariantC("iface.assistant.placeManager")});
    }
    placementPartDisplayName_ = placementOption(mzComStringC(), "PL_PlacementPartDisplayName", "");
    return 0;
  });
}

unsigned cadPlacementManagerC::InternalDeinitialize() {
  return placementTraced("InternalDeinitialize()", [] { return 0; });
}

int32_t cadPlacementManagerC::SetHandle(const mzIDispatchC& object) {
  handle_ = object;
  return 1;
}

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

unsigned cadPlacementManagerC::placeDocument(const mzIDispatchC* server, const m3dDocumentC& document) {
  document_ = document;
  (void)ClearPlacements();           // always 0
  (void)CreatePlacements(document);  // host failures are not reported
  if (displayDialog_) {
    if (server) (void)placementCall(handle_, "SetServer", {*server});
    (void)placementCall(handle_, "Run", {document.getGenericName(-1)});
    running_ = true;
    return 0;
  }
  cadPlacementC placement;
  (void)GetPlacement(0, placement);  // always 0
  cadPlacementStrategyC* strategy = nullptr;
  (void)GetStrategy(0, strategy);  // always 0
  if (strategy) {
    mzComStringC text;
    (void)strategy->Execute(placement, text);  // what the strategy did is its own affair
    (void)strategy->release();
  }
  return 0;
}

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

unsigned cadPlacementManagerC::getDisplayDialogOption(const mzComStringC& applicationName, bool& pResult) {
  return placementTraced("getDisplayDialogOption(appName,pResult)", [&] {
    pResult = dialogSwitchedOn(placementOption(applicationName, "PL_DisplayDialog", "1"));
    return 0;
  });
}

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

unsigned cadPlacementManagerC::OnDialogClosed() {
  return placementTraced("OnDialogClosed()", [&] {
    document_ = m3dDocumentC();
    running_ = false;
    return 0;
  });
}

unsigned cadPlacementManagerC::sendStrategy(const char* method, cadPlacementStrategyC* strategy) {
  if (!strategy) return cadPlacementNoStrategy;
  (void)placementCall(handle_, method, {mzComVariantC(static_cast<proxyObjectC*>(strategy))});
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

unsigned cadPlacementManagerC::GetStrategy(int32_t nr, cadPlacementStrategyC*& pOutStrategy) {
  return placementTraced("GetStrategy(nr,pOutStrategy)", [&] {
    pOutStrategy = nullptr;
    const mzIDispatchC object = placementCall(handle_, "GetStrategy", {nr}).toDispatch();
    // The host hands back a strategy registered earlier: a proxy object of this library.
    const mzComPtrT<mzIComNativePointer> native(object);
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
    ppOutResult = cadPlacementC(placementCall(handle_, "GetPlacement", {nr}).toDispatch());
    return 0;
  });
}

unsigned cadPlacementManagerC::IsPlacementSupported(const cadPlacementC& placement, bool& pOutResult) {
  return placementTraced("IsPlacementSupported(placement,pOutResult)", [&] {
    mzIDispatchC object;
    (void)placement.GetDispatch(object);  // always 0
    bool supported = false;
    (void)placementCall(handle_, "IsPlacementSupported", {object}).getExt(supported);  // empty: false
    pOutResult = supported;
    return 0;
  });
}

unsigned cadPlacementManagerC::AddPlacement(const cadPlacementC& placement) {
  return placementTraced("AddPlacement(placement)", [&] {
    mzIDispatchC object;
    (void)placement.GetDispatch(object);  // always 0
    (void)placementCall(handle_, "AddPlacement", {object});
    return 0;
  });
}

unsigned cadPlacementManagerC::ClearPlacements() {
  return placementTraced("ClearPlacements()", [&] {
    (void)placementCall(handle_, "ClearPlacements");
    return 0;
  });
}

unsigned cadPlacementManagerC::CreatePlacementParameter(const mzComStringC& name, const mzComStringC& type,
                                                        const mzComVariantC& value,
                                                        cadPlacementParameterC& pOutResult) {
  return placementTraced("CreatePlacementParameter(name,type,value,pOutResult)", [&] {
    pOutResult = cadPlacementParameterC(
        placementCall(handle_, "CreatePlacementParameter", {name, type, value}).toDispatch());
    return 0;
  });
}

cadPlacementC cadPlacementManagerC::createWith(const char* method,
                                               std::initializer_list<mzComVariantC> texts) {
  return cadPlacementC(placementCall(handle_, method, texts).toDispatch());
}

unsigned cadPlacementManagerC::CreatePlacement(const mzComStringC& name, const mzComStringC& displayName,
                                               const mzComStringC& type, cadPlacementC& pOutResult) {
  return placementTraced("CreatePlacement(name,displayName,type,pOutResult)", [&] {
    pOutResult = createWith("CreatePlacement", {name, displayName, type});
    return 0;
  });
}

unsigned cadPlacementManagerC::CreatePlacementWithMIdent(const mzComStringC& name,
                                                         const mzComStringC& displayName,
                                                         const mzComStringC& type, const mzComStringC& mident,
                                                         cadPlacementC& pOutResult) {
  return placementTraced("CreatePlacementWithMIdent(name,displayName,type,mident,pOutResult)", [&] {
    pOutResult = createWith("CreatePlacementWithMIdent", {name, displayName, type, mident});
    return 0;
  });
}

unsigned cadPlacementManagerC::CreatePlacementWithPreview(const mzComStringC& name,
                                                          const mzComStringC& displayName,
                                                          const mzComStringC& type,
                                                          const mzComStringC& preview,
                                                          cadPlacementC& pOutResult) {
  return placementTraced("CreatePlacementWithPreview(name,displayName,type,preview,pOutResult)", [&] {
    pOutResult = createWith("CreatePlacementWithPreview", {name, displayName, type, preview});
    return 0;
  });
}

unsigned cadPlacementManagerC::CreatePlacementWithPreviewAndMIdent(
    const mzComStringC& name, const mzComStringC& displayName, const mzComStringC& type,
    const mzComStringC& preview, const mzComStringC& mident, cadPlacementC& pOutResult) {
  return placementTraced(
      "CreatePlacementWithPreviewAndMIdent(name,displayName,type,preview,mident,pOutResult)", [&] {
        pOutResult =
            createWith("CreatePlacementWithPreviewAndMIdent", {name, displayName, type, preview, mident});
        return 0;
      });
}

unsigned cadPlacementManagerC::SetAllowAutoRepeat(int32_t value) {
  return placementTraced("SetAllowAutoRepeat(value)", [&] {
    (void)placementCall(handle_, "SetAllowAutoRepeat", {value});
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

unsigned cadPlacementManagerC::NotifyPlacementFinished(int32_t succeeded) {
  return placementTraced("NotifyPlacementFinished(succeeded)", [&] {
    (void)placementCall(handle_, "OnPlacementFinished", {succeeded});
    return 0;
  });
}

unsigned cadPlacementManagerC::CreatePlacements(const m3dDocumentC& document) {
  return placementTraced("CreatePlacements(document)", [&] {
    (void)document;
    negativeParts_.removeAll();
    // Every document can be placed by hand; this placement is registered last.
    cadPlacementC manual;
    (void)CreatePlacement(mzComStringC("Manuell"), QuilCadComm::translateModuleText("Mittels CAD"),
                          mzComStringC("Manual"), manual);  // always 0
    bool supported = false;
    (void)IsPlacementSupported(manual, supported);  // always 0
    if (supported) (void)AddPlacement(manual);
    return 0;
  });
}

unsigned cadPlacementManagerC::getNegativePartMode(int32_t& mode) const {
  mode = negativePartMode_;
  return 0;
}

unsigned cadPlacementManagerC::setNegativePartMode(int32_t mode) {
  negativePartMode_ = mode;
  return 0;
}

unsigned cadPlacementManagerC::getPlacementPartDisplayName(mzComStringC& name) const {
  name = placementPartDisplayName_;
  return 0;
}

unsigned cadPlacementManagerC::setPlacementPartDisplayName(const mzComStringC& name) {
  placementPartDisplayName_ = name;
  return 0;
}

}  // namespace QuilCadXchg
