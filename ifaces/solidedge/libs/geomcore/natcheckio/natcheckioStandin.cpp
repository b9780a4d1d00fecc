// Stand-in of the native check-in library: the document's identity only.
#include "natcheckio.h"

#include "QuilCadWin/dispatchInvoker.h"
#include "QuilCore/loader/mzComLog.h"

// Copying is deleted in the class, so the reference taken here is matched by exactly one Release
// in the destructor.
natCheckIn::natCheckIn(IDispatch* application, const mzComStringC& key)
    : application_(application), key_(key) {
  if (application_) application_->AddRef();
  mzLogMessage("natCheckIn ctor");
}

natCheckIn::~natCheckIn() {
  if (application_) application_->Release();
}

int natCheckIn::checkInDocument(IDispatch* activeDocDisp, pShellHeaderC& header) {
  // DOCUMENT first, then HEADER, as the check-in writes them.
  header.ovrThis(pShellHeaderC::create(false).getThis(), true);
  // Wraps the node that appendAttr returns, so the settings below go to the DOCUMENT under header.
  const pShellDocCheckinC document(header.appendAttr(pShellDocBaseC::createNode().getThis()), false);
  (void)header.getGlobalHeader();
  document.setCadSystem(key_);
  _bstr_t fullName;
  QuilCadWin::dispatchInvokerC invoker;
  // If FullName cannot be read, no CAD identifier is set, yet the answer is still 1.
  if (invoker.getPropertyString(activeDocDisp, u"FullName", fullName) == 0)
    document.setCadIdent(
        mzComStringC::fromUtf16(fullName.GetBSTR(), static_cast<int32_t>(fullName.length())));
  return 1;
}
