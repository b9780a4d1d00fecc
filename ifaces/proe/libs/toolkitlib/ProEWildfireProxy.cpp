/*
 * Answers the catalog host's calls by overriding operations of the base CAD application proxy.
 * getObject compares the requested name with two constants, builds a new object on a match and
 * hands any other name to the base. Both message operations end in one helper that opens the
 * information box. The class keeps no state between calls; a guard object at the top of each
 * traced operation writes its pair of log entries.
 */
#include "proe/ProEWildfireProxy.h"

#include <new>

#include "QuilCadComm/hostMenus.h"
#include "QuilCore/loader/mzComLog.h"
#include "proe/proemodelproxy.h"
#include "proe/tkproe.h"
#include "proe/windchill.h"

namespace {

// The class adds no script members: calls by name find those of the base descriptor.
constexpr auto wildfireMembers = proxyMemberTable<ProEWildfireProxy>();

constexpr const char* rootName = "iface.cadapplication";
constexpr const char* windchillName = "iface.proewindchill";

// The trace entries of an operation, written whether tracing is on or not.
class alwaysTracedC {
 public:
  // Has to be a named local variable: a temporary would write the leaving entry at once instead of
  // at the end of the operation.
  explicit alwaysTracedC(const char* signature, mzSourceLocation where = mzSourceLocation::current())
      : where_(where) {
    mzLogTrace(mzLogTraceEnter, signature, where_);
  }
  ~alwaysTracedC() { mzLogTrace(mzLogTraceLeave, mzComStringC(), where_); }
  // A copy would write a second leaving entry for a single entering one.
  alwaysTracedC(const alwaysTracedC&) = delete;
  alwaysTracedC& operator=(const alwaysTracedC&) = delete;

 private:
  mzSourceLocation where_;
};

bool named(const mzComStringC& name, const char* text) {
  return name.compare(mzComStringC(text), mzComStringC::caseInsensitive) == 0;
}

// The message box every message of the generator is shown in.
void showInformation(const mzComStringC& msg) {
  QuilCadComm::openFileDialog(mzComStringC("QUILMARC"), msg, mzComStringC("ok"), mzComStringC("information"));
}

}  // namespace

const proxyMemberDescListS ProEWildfireProxy::descriptor =
    proxyDescribe<ProEWildfireProxy, QuilCadComm::cadApplicationProxyC>("ProEWildfireProxy", wildfireMembers);

unsigned ProEWildfireProxy::getObject(const mzComStringC& name, mzIDispatchC& out) {
  const alwaysTracedC trace("getObject");
  if (named(name, rootName)) {
    // Emptied first, so a failed interface query leaves out empty and not with the caller's
    // earlier object.
    out = mzIDispatchC();
    try {
      const mzComPtrC held((new ProEScriptingRootProxy)->getControllingObject());
      mzComPtrC dispatch;
      if (held->queryInterface(mzIDispatch::iid(), dispatch) == 0) out = dispatch;
    } catch (const std::bad_alloc&) {
      out = mzIDispatchC();
    }
    return 0;
  }
  if (named(name, windchillName)) {
    mzComPtrC connector;
    createWindchillProxy(connector);
    out = connector;
    return 0;
  }
  return cadApplicationProxyC::getObject(name, out);
}

// The four notifications have nothing to do here and, unlike the operations below, write no trace
// entries.
int32_t ProEWildfireProxy::OnApplicationInitialized() { return 0; }
int32_t ProEWildfireProxy::OnGuiInitialized() { return 0; }
int32_t ProEWildfireProxy::OnScriptingInitialized() { return 0; }
int32_t ProEWildfireProxy::OnCommandLineInitialized() { return 0; }

unsigned ProEWildfireProxy::getCadName(mzComStringC& cadName) {
  const alwaysTracedC trace("getCadName(cadName)");
  cadName = "wildfire";
  return 0;
}

unsigned ProEWildfireProxy::getCadVersion(mzComStringC& cadVersion) {
  const alwaysTracedC trace("getCadVersion(cadVersion)");
  cadVersion = mzComStringC::number(wildfireVersion, 10);
  return 0;
}

unsigned ProEWildfireProxy::showMessageBox(const mzComStringC& msg, int32_t, int32_t&) {
  const alwaysTracedC trace("showMessageBox(msg, buttons, reply)");
  showInformation(msg);
  return 0;
}

unsigned ProEWildfireProxy::showWindowMessage(const mzComStringC& msg) {
  const alwaysTracedC trace("showWindowMessage(msg)");
  showInformation(msg);
  return 0;
}
