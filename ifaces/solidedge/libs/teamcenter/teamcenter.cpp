/*
 * Carries script calls on a connector object over to the Teamcenter object of a running Solid Edge
 * application, by dispatch id, and turns the answers into numbers, texts or an item object. The
 * member tables tie the script names to the methods. A script member of the connector traces its
 * name, fetches the Teamcenter object anew and only then makes its automation call. Without that
 * object the mode members answer 0 and the others raise a script error. Between calls the
 * connector keeps nothing but its application reference, and the items it hands out never reach
 * back to Teamcenter.
 */
#include "teamcenter/teamcenter.h"

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "solidedge/sePdmCalls.h"

using secomtools::callById;
using secomtools::dispPtrT;
using sepdm::call;
using sepdm::callStatus;
using sepdm::outFlag;
using sepdm::reported;
using sepdm::textSlotC;

namespace {

// The application's Teamcenter object.
constexpr DISPID appTeamcenter = 102;
// Members of the Teamcenter object.
constexpr DISPID tcLocalCache = 0x60010000;
constexpr DISPID tcCheckIn = 0x60010001;
constexpr DISPID tcCheckOut = 0x60010002;
constexpr DISPID tcFileExists = 0x60010005;
constexpr DISPID tcGetMode = 0x60010006;
constexpr DISPID tcSetMode = 0x60010007;
constexpr DISPID tcLogin = 0x60010008;
constexpr DISPID tcAssignItemId = 0x60010009;
constexpr DISPID tcUserLog = 0x60010011;

// Only S_OK counts: S_FALSE (1), a success code in COM, gives 0 like every other status.
int32_t succeeded(HRESULT status) { return status == S_OK ? 1 : 0; }

// Each setter stands twice, as a put and as a method, so a script may assign the text or pass it
// in a call. The tests compare the entries by index, so their order counts.
constexpr auto itemMembers = proxyMemberTable<prxTcxItemC>(
    proxyGet<&prxTcxItemC::itemId>("ItemID"), proxyPut<&prxTcxItemC::setItemId>("ItemID"),
    proxyMethod<&prxTcxItemC::setItemId>("ItemID"), proxyGet<&prxTcxItemC::revisionId>("RevisionID"),
    proxyPut<&prxTcxItemC::setRevisionId>("RevisionID"),
    proxyMethod<&prxTcxItemC::setRevisionId>("RevisionID"));

constexpr auto interfaceMembers = proxyMemberTable<prxTcxInterfaceC>(
    proxyMethod<&prxTcxInterfaceC::doLogin>("Login"),
    proxyGet<&prxTcxInterfaceC::getLocalCache>("LocalCache"),
    proxyGet<&prxTcxInterfaceC::getUserLogMessages>("UserLogMessages"),
    proxyMethod<&prxTcxInterfaceC::asignItemId>("AssignItemID"),
    proxyMethod<&prxTcxInterfaceC::checkinDocument>("CheckinDocumentToTeamcenter"),
    proxyMethod<&prxTcxInterfaceC::checkoutDocument>("CheckoutDocumentFromTeamcenter"),
    proxyMethod<&prxTcxInterfaceC::checkTCFile>("DoesTeamcenterFileExist"),
    proxyGet<&prxTcxInterfaceC::getTeamcenterMode>("TeamcenterMode"),
    proxyPut<&prxTcxInterfaceC::setTeamcenterMode>("TeamcenterMode"),
    proxyMethod<&prxTcxInterfaceC::setTeamcenterMode>("TeamcenterMode"));

}  // namespace

const proxyMemberDescListS prxTcxItemC::descriptor =
    proxyDescribe<prxTcxItemC, proxyObjectC>("prxTcxItemC", itemMembers);

const proxyMemberDescListS prxTcxInterfaceC::descriptor =
    proxyDescribe<prxTcxInterfaceC, proxyObjectC>("prxTcxInterfaceC", interfaceMembers);

prxTcxItemC::prxTcxItemC(const mzComStringC& itemId, const mzComStringC& revisionId)
    : itemId_(itemId), revisionId_(revisionId) {}

int32_t prxTcxItemC::setItemId(const mzComStringC& itemId) {
  itemId_ = itemId;
  return 1;
}

int32_t prxTcxItemC::setRevisionId(const mzComStringC& revisionId) {
  revisionId_ = revisionId;
  return 1;
}

prxTcxInterfaceC::prxTcxInterfaceC(IDispatch* application) {
  // The caller only lends the pointer, so the connector takes a reference of its own here;
  // application_ gives it back when the connector is destroyed.
  if (application) application->AddRef();
  application_.reset(application);
}

dispPtrT prxTcxInterfaceC::getTCApp() const {
  const mzComTraceScopeC trace("getTCApp");
  try {
    // A null application, a failing property read and an answer without an object all end as an
    // empty pointer, so callers have one thing to test.
    return secomtools::dispatchOf(callById(application_.get(), appTeamcenter, DISPATCH_PROPERTYGET));
  } catch (...) {
    return dispPtrT();
  }
}

dispPtrT prxTcxInterfaceC::requireTeamcenter(int32_t code) const {
  dispPtrT teamcenter = getTCApp();
  // The throw leaves the method, so callers get a pointer they need not test again. The
  // description stays "doLogin" whichever member asked.
  if (!teamcenter)
    proxyThrowExecuteException(mzComStringC("Teamcenter is disabled"), mzComStringC("doLogin"), code);
  return teamcenter;
}

int32_t prxTcxInterfaceC::getTeamcenterMode() {
  return mzComTraceOperation("getTeamcenterMode()", [&] {
    return reported("TeamcenterMode", 1, [&] {
      const dispPtrT teamcenter = getTCApp();
      // Uses getTCApp and not requireTeamcenter, so that a missing object reads as mode 0 and not
      // as an error. The message below is logged only once the object is there.
      if (!teamcenter) return 0;
      mzLogMessage("tcApp ok");
      VARIANT_BOOL on = VARIANT_FALSE;
      call(teamcenter, tcGetMode, {outFlag(on)});
      return on == VARIANT_TRUE ? 1 : 0;
    });
  });
}

int32_t prxTcxInterfaceC::setTeamcenterMode(int32_t value) {
  const mzComTraceScopeC trace("setTeamcenterMode");
  reported("TeamcenterMode", 1, [&] {
    // Without the object nothing is sent and the read-back answers 0. A failing call leaves
    // through the exception, so the mode is then not read back. A value of 2 is sent as false,
    // like 0.
    if (const dispPtrT teamcenter = getTCApp()) call(teamcenter, tcSetMode, {secomtools::vbool(value == 1)});
  });
  // The mode Teamcenter reports, not the one asked for.
  return getTeamcenterMode();
}

int32_t prxTcxInterfaceC::doLogin(const mzComStringC& first, const mzComStringC& second,
                                  const mzComStringC& third, const mzComStringC& fourth,
                                  const mzComStringC& fifth) {
  // The name only, and every failure with code 0: the texts are credentials.
  const mzComTraceScopeC trace("doLogin");
  const dispPtrT teamcenter = requireTeamcenter(0);
  // Code 0 here, as in requireTeamcenter above, keeps the report that would list the five
  // arguments from being attached to the error.
  return reported("Login", 0, [&] {
    return succeeded(
        callStatus(teamcenter, tcLogin,
                   {_variant_t(first.toBSTR()), _variant_t(second.toBSTR()), _variant_t(third.toBSTR()),
                    _variant_t(fourth.toBSTR()), _variant_t(fifth.toBSTR())}));
  });
}

mzComStringC prxTcxInterfaceC::getLocalCache() {
  const mzComTraceScopeC trace("getLocalCache");
  const dispPtrT teamcenter = requireTeamcenter();
  return reported("LocalCache", 1, [&] {
    textSlotC folder;
    call(teamcenter, tcLocalCache, {folder.reference()});
    mzLogMessage(mzComStringC("Local Cache=") + folder.text());
    // The log gets the raw text and the script the normal form: "tc-cache/./parts/" is logged as
    // it is and answered as "tc-cache/parts".
    return mzComPathC(folder.text()).normalized().toString();
  });
}

mzComStringC prxTcxInterfaceC::getUserLogMessages() {
  const mzComTraceScopeC trace("getUserLogMessages");
  const dispPtrT teamcenter = requireTeamcenter();
  return reported("UserLogMessages", 1, [&] {
    _variant_t messages;
    // The conversion below stays inside the lambda, so a value that has no text form, such as an
    // array, fails as this member's error. A number passes: 42 becomes "42".
    call(teamcenter, tcUserLog, {sepdm::outValue(messages)});
    // A text as it is, another value converted (a value without a text form raises _com_error).
    return mzComStringC(static_cast<_bstr_t>(messages));
  });
}

prxTcxItemC* prxTcxInterfaceC::asignItemId(const mzComStringC& itemType) {
  const mzComTraceScopeC trace("asignItemId");
  const dispPtrT teamcenter = requireTeamcenter();
  mzLogMessage(mzComStringC("ItemType=") + itemType);
  textSlotC itemId;
  textSlotC revisionId;
  const HRESULT status = reported("AssignItemID", 1, [&] {
    return callStatus(teamcenter, tcAssignItemId,
                      {_variant_t(itemType.toBSTR()), itemId.reference(), revisionId.reference()});
  });
  // Two failures are kept apart: a call that raises has already left through reported as
  // "AssignItemID", while one that merely answers another status ends here. The two text slots are
  // read only after S_OK.
  if (status != S_OK)
    proxyThrowExecuteException(mzComStringC("could not assign item id"), mzComStringC("Assign Item ID"), 1);
  return new prxTcxItemC(itemId.text(), revisionId.text());
}

int32_t prxTcxInterfaceC::checkinDocument(const mzComStringC& file) {
  const mzComTraceScopeC trace("checkinDocument");
  const dispPtrT teamcenter = requireTeamcenter();
  mzLogMessage(file);
  return reported("CheckinDocumentToTeamcenter", 1, [&] {
    // The list of one file, by reference.
    _variant_t files = sepdm::textArray(file, VT_VARIANT);
    _variant_t reference;
    reference.vt = VT_BYREF | VT_ARRAY | VT_VARIANT;
    // The variant borrows the array pointer held in files, so files must outlive the call.
    // Clearing a VT_BYREF variant does not free what it points to, so the array is released once,
    // by files.
    reference.byref = &files.parray;
    return succeeded(callStatus(teamcenter, tcCheckIn, {reference, secomtools::vbool(false)}));
  });
}

int32_t prxTcxInterfaceC::checkoutDocument(const mzComStringC& first, const mzComStringC& second,
                                           int32_t mode) {
  const mzComTraceScopeC trace("checkoutDocument");
  // Stands before the try on purpose of order: inside it, the "Teamcenter is disabled" error would
  // be swallowed by the catch and come out as 0.
  const dispPtrT teamcenter = requireTeamcenter();
  try {
    return succeeded(
        callStatus(teamcenter, tcCheckOut,
                   {_variant_t(first.toBSTR()), _variant_t(second.toBSTR()), secomtools::vbool(mode == 1),
                    _variant_t(mzComStringC().toBSTR()), _variant_t(0L)}));
  } catch (...) {
    return 0;
  }
}

int32_t prxTcxInterfaceC::checkTCFile(const mzComStringC& first, const mzComStringC& second) {
  const mzComTraceScopeC trace("checkTCFile");
  const dispPtrT teamcenter = requireTeamcenter();
  return reported("DoesTeamcenterFileExist", 1, [&] {
    VARIANT_BOOL found = VARIANT_FALSE;
    call(teamcenter, tcFileExists, {_variant_t(first.toBSTR()), _variant_t(second.toBSTR()), outFlag(found)});
    // Any non-zero flag counts as found, whereas the mode getter accepts VARIANT_TRUE (-1) alone.
    return found != VARIANT_FALSE ? 1 : 0;
  });
}

void createTeamcenterProxy(IDispatch* application, mzComPtrC& object) {
  sepdm::createConnector<prxTcxInterfaceC>(application, object);
}
