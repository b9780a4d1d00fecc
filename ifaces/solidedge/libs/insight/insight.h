// The Insight connector: a script object that host scripts get from the Solid Edge application
// proxy ("iface.solidedgeinsight") to use Insight's document management through the running
// Solid Edge: server files and folders, check-in and check-out, downloads into the local cache,
// document states, credentials and the developer log. Every member reaches the application's
// Insight object by dispatch id on the calling thread.
#pragma once

#include <cstdint>

#include "QuilCadSystem/mzSourceLocation.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"
#include "solidedge/seLink.h"
#include "win32/oleauto.h"

class insightProxyC : public proxyObjectC {
 public:
  // application: the Solid Edge application object (borrowed, may be null); the connector holds
  // a reference to it until it is destroyed. Without one every member fails with E_POINTER.
  explicit insightProxyC(IDispatch* application);
  ~insightProxyC() override;

  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // The script members, in the descriptor's order. Each answers 1 or 0 (GetCachePath the cache
  // folder). Without an Insight object the first seven of the log-and-answer members log
  // "Insight Interface is not available"; the others answer 0 silently. A member with a catch-all
  // logs its text and answers 0 when an automation call fails; in the others the failure leaves
  // the member and the script call fails with the proxy machinery's report (the credentials call's
  // report carries no argument values).
  int32_t folderExists(const mzComStringC& folder);
  int32_t fileExists(const mzComStringC& file);
  int32_t createFolder(const mzComStringC& folder);
  mzComStringC getCachePath();
  int32_t checkInActiveDoc(const mzComStringC& unused);
  int32_t checkInDocument(const mzComStringC& file);
  int32_t checkOutDocument(const mzComStringC& file);
  int32_t isInsightSupported();
  int32_t setInsightUserNamePassword(const mzComStringC& first, const mzComStringC& second,
                                     const mzComStringC& third, const mzComStringC& fourth);
  int32_t enableDeveloperLog(bool on);
  int32_t downloadDocumentFromServer(const mzComStringC& file);
  int32_t setInsightDocumentState(const mzComStringC& file, int32_t state);

  // "insightProxyC": base proxyObjectC, the twelve members, no alias, no flags, no create
  // function.
  static const proxyMemberDescListS descriptor;

 private:
  // Runs the member's body with the application's Insight object (86). Without one it answers 0,
  // logging "Insight Interface is not available" (at the member's place) when announced. An
  // automation failure leaving the body, or reading 86 (an empty application: E_POINTER), fails
  // the script call as the member's error, with the machinery's report unless code is 0.
  template <class Body>
  int32_t withInsight(const char* member, int32_t code, bool announced, Body&& body,
                      mzSourceLocation where = mzSourceLocation::current()) const;

  secomtools::dispPtrT application_;
};

// A new connector bound to the application (borrowed, may be null) into object: its mzIDispatch;
// object is cleared when the connector cannot be made.
void createInsightProxy(IDispatch* application, mzComPtrC& object);
