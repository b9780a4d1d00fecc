/*
 * Lets the host and its scripts use a CAD link's proxy by name, with default behaviour that a link
 * can override. The descriptor publishes the member table, whose rows lead to the lifecycle
 * notifications and the script functions. The script functions call the virtual functions that
 * answer by status and out parameter, and hand back only the out value.
 */
#include "QuilCadComm/cadApplicationProxy.h"

#include <typeinfo>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"

namespace QuilCadComm {

namespace {

// These strings are the names callers use, so renaming one breaks scripts or the signal
// connections bindToApplication makes. Its "OncommandLineInitialized" matches the row here because
// lookup ignores case.
constexpr auto applicationMembers = proxyMemberTable<cadApplicationProxyC>(
    proxyMethod<&cadApplicationProxyC::OnApplicationInitialized>("OnApplicationInitialized"),
    proxyMethod<&cadApplicationProxyC::OnGuiInitialized>("OnGuiInitialized"),
    proxyMethod<&cadApplicationProxyC::OnScriptingInitialized>("OnScriptingInitialized"),
    proxyMethod<&cadApplicationProxyC::OnCommandLineInitialized>("OnCommandLineInitialized"),
    proxyGet<&cadApplicationProxyC::scriptCadName>("CadName"),
    proxyGet<&cadApplicationProxyC::scriptCadVersion>("CadVersion"),
    proxyMethod<&cadApplicationProxyC::scriptGetObject>("GetObject"),
    proxyMethod<&cadApplicationProxyC::scriptCreateObject>("CreateObject"));

proxyAutoRegisterT<cadApplicationProxyC> registration;

}  // namespace

const proxyMemberDescListS cadApplicationProxyC::descriptor =
    proxyDescribe<cadApplicationProxyC, proxyObjectC>("cadApplicationProxyC", applicationMembers);

const proxyTypeC& cadApplicationProxyC::proxyType() {
  static const proxyTypeC record{&typeid(cadApplicationProxyC*)};
  return record;
}

cadApplicationProxyC::cadApplicationProxyC() : mzComServerStateEventC(0) {
  init();
  mzLogMessage("INIT CADAPPLICATIONPROXYC");
}

cadApplicationProxyC::~cadApplicationProxyC() { mzLogMessage("DONE CADAPPLICATIONPROXYC"); }

unsigned cadApplicationProxyC::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  if (iid == mzIComAppMessageIface::iid()) {
    // The cast selects the message base, which has its own function table; a pointer to the
    // proxyObjectC part would make callers run the wrong slots.
    out.attach(static_cast<mzIComAppMessageIface*>(this));
    return 0;
  }
  return proxyObjectC::queryInterface(iid, out);
}

unsigned cadApplicationProxyC::getObject(const mzComStringC& name, mzIDispatchC& out) {
  mzLogMessage("cadApplicationProxyC::getObject");
  // The temporary string lives until the end of this statement, so the character pointer serves
  // this call only.
  out = mzIDispatchC::getActiveObject(name.toStdString().c_str(), 0);
  return out.isValid() ? 0 : 1;
}

unsigned cadApplicationProxyC::createObject(const mzComStringC& name, mzIDispatchC& out) {
  mzLogMessage("cadApplicationProxyC::createObject");
  out = mzIDispatchC::createObject(name.toStdString().c_str());
  return out.isValid() ? 0 : 1;
}

int32_t cadApplicationProxyC::OnApplicationInitialized() { return 0; }
int32_t cadApplicationProxyC::OnGuiInitialized() { return 0; }
int32_t cadApplicationProxyC::OnScriptingInitialized() { return 0; }
int32_t cadApplicationProxyC::OnCommandLineInitialized() { return 0; }

// Answers 1 without writing the reply, so a caller that reads it must have set it beforehand.
unsigned cadApplicationProxyC::showMessageBox(const mzComStringC&, int32_t, int32_t&) { return 1; }
unsigned cadApplicationProxyC::showWindowMessage(const mzComStringC&) { return 0; }

mzComStringC cadApplicationProxyC::scriptCadName() {
  mzComStringC name;
  (void)getCadName(name);  // a link that does not answer leaves the text empty
  return name;
}

mzComStringC cadApplicationProxyC::scriptCadVersion() {
  mzComStringC version;
  (void)getCadVersion(version);  // likewise
  return version;
}

// Goes through the virtual getObject, so a link's override also changes what scripts receive.
mzIDispatchC cadApplicationProxyC::scriptGetObject(const mzComStringC& name) {
  mzIDispatchC object;
  (void)getObject(name, object);  // the script sees an empty object instead
  return object;
}

mzIDispatchC cadApplicationProxyC::scriptCreateObject(const mzComStringC& name) {
  mzIDispatchC object;
  (void)createObject(name, object);  // likewise
  return object;
}

}  // namespace QuilCadComm
