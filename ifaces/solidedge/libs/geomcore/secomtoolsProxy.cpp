/*
 * Answers a script's questions about the CAD application and makes connector proxies bound to the
 * application object it was given. A name passed to getObject is matched against two connector
 * names, and one that matches neither goes on to the base class. The one state is the application
 * pointer, which is counted by hand: the constructor adds a reference and the destructor gives it
 * back.
 */
#include "secomtoolsProxy.h"

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "insight/insight.h"
#include "teamcenter/teamcenter.h"

namespace {

// The class adds no script members: calls by name find those of the base descriptor.
constexpr auto solidEdgeMembers = proxyMemberTable<SolidEdgeBaseProxyC>();

constexpr const char* insightName = "iface.solidedgeinsight";
constexpr const char* teamcenterName = "iface.solidedgeteamcenter";

}  // namespace

const proxyMemberDescListS SolidEdgeBaseProxyC::descriptor =
    proxyDescribe<SolidEdgeBaseProxyC, QuilCadComm::cadApplicationProxyC>("SolidEdgeBaseProxyC",
                                                                          solidEdgeMembers);

SolidEdgeBaseProxyC::SolidEdgeBaseProxyC(IDispatch* application) : application_(application) {
  // The raw pointer does not count by itself; this reference pairs with the Release in the
  // destructor, and both pass over a null application.
  if (application_) application_->AddRef();
  mzLogTrace(mzLogTraceEnter, "SolidEdgeBaseProxyC ctor");
}

SolidEdgeBaseProxyC::~SolidEdgeBaseProxyC() {
  mzLogTrace(mzLogTraceEnter, "SolidEdgeBaseProxyC dtor");
  if (application_) application_->Release();
}

unsigned SolidEdgeBaseProxyC::getObject(const mzComStringC& name, mzIDispatchC& out) {
  mzLogTrace(mzLogTraceEnter, "getObject");
  void (*const create)(IDispatch*, mzComPtrC&) =
      name.compare(mzComStringC(insightName), mzComStringC::caseInsensitive) == 0 ? &createInsightProxy
      : name.compare(mzComStringC(teamcenterName), mzComStringC::caseInsensitive) == 0
          ? &createTeamcenterProxy
          : nullptr;
  // The qualified call runs the base class's version; an unqualified one would come back here
  // without end.
  if (!create) return cadApplicationProxyC::getObject(name, out);
  mzComPtrC object;
  create(application_, object);
  // Assigned even when the creator left the object empty, so the caller finds no connector by
  // testing out, not the 0 returned.
  out = object;
  return 0;
}

unsigned SolidEdgeBaseProxyC::getCadName(mzComStringC& cadName) {
  cadName = "solidedge";
  return 0;
}

unsigned SolidEdgeBaseProxyC::getCadVersion(mzComStringC& cadVersion) {
  cadVersion = mzComStringC::number(103, 10);
  return 0;
}
