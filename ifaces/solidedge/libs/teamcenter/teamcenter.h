// The Teamcenter connector: a script object that host scripts get from the Solid Edge application
// proxy ("iface.solidedgeteamcenter") to work with Teamcenter through the running Solid Edge's own
// connection: log in, the local cache folder and the user log messages, new item ids, check-in and
// check-out, file existence and the Teamcenter mode. Every operation reaches the application's
// Teamcenter object (102) afresh by dispatch id on the calling thread.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"
#include "solidedge/seLink.h"
#include "win32/oleauto.h"

// An item id and revision id as an assignment gave them; setting them changes only the object.
class prxTcxItemC : public proxyObjectC {
 public:
  prxTcxItemC(const mzComStringC& itemId, const mzComStringC& revisionId);

  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  mzComStringC itemId() const { return itemId_; }
  // Replaces the item id; 1.
  int32_t setItemId(const mzComStringC& itemId);
  mzComStringC revisionId() const { return revisionId_; }
  // Replaces the revision id; 1.
  int32_t setRevisionId(const mzComStringC& revisionId);

  // "prxTcxItemC": base proxyObjectC, "ItemID" and "RevisionID" each as get, put and call, no
  // alias, no flags, no create function.
  static const proxyMemberDescListS descriptor;

 private:
  mzComStringC itemId_;
  mzComStringC revisionId_;
};

class prxTcxInterfaceC : public proxyObjectC {
 public:
  // application: the Solid Edge application object (borrowed, may be null); the connector holds
  // a reference to it until it is destroyed. Without one there is no Teamcenter object.
  explicit prxTcxInterfaceC(IDispatch* application);

  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // The script members, one to one. Without a Teamcenter object every one but the mode's raises
  // the script error "Teamcenter is disabled" (description "doLogin", code 1). A failed
  // automation call fails the script call as the member's error (except in the check-out, which
  // answers 0). Statuses: 1 for a call answering 0, else 0.
  // "Login": the five texts in order. They are credentials: the trace names the operation only,
  // and a failure is reported without the machinery's report naming the arguments.
  int32_t doLogin(const mzComStringC& first, const mzComStringC& second, const mzComStringC& third,
                  const mzComStringC& fourth, const mzComStringC& fifth);
  // "LocalCache": logs "Local Cache=" with the folder's text; the path service's normal form.
  mzComStringC getLocalCache();
  // "UserLogMessages": the value's text; a value without one fails the call.
  mzComStringC getUserLogMessages();
  // "AssignItemID": logs "ItemType=" with the type; a new item, or the script error "could not
  // assign item id" ("Assign Item ID", code 1) when the call answers another status than 0.
  prxTcxItemC* asignItemId(const mzComStringC& itemType);
  // "CheckinDocumentToTeamcenter": logs the file text.
  int32_t checkinDocument(const mzComStringC& file);
  // "CheckoutDocumentFromTeamcenter": true for mode 1, an empty text and 0; any failure 0.
  int32_t checkoutDocument(const mzComStringC& first, const mzComStringC& second, int32_t mode);
  // "DoesTeamcenterFileExist": 1 when Teamcenter's flag is not 0.
  int32_t checkTCFile(const mzComStringC& first, const mzComStringC& second);
  // "TeamcenterMode" get: 1 when Teamcenter reports the mode on; 0 also without a Teamcenter
  // object.
  int32_t getTeamcenterMode();
  // "TeamcenterMode" put and call: on for 1, off for any other value, then the mode read back
  // (without a Teamcenter object nothing is set and the answer is 0).
  int32_t setTeamcenterMode(int32_t value);

  // "prxTcxInterfaceC": base proxyObjectC, the ten members, no alias, no flags, no create
  // function.
  static const proxyMemberDescListS descriptor;

 private:
  // The application's Teamcenter object (102), or empty when there is none or it cannot be read.
  secomtools::dispPtrT getTCApp() const;
  // The Teamcenter object; without one the script error "Teamcenter is disabled" with the code
  // (0 for the credentials call: no report naming its arguments).
  secomtools::dispPtrT requireTeamcenter(int32_t code = 1) const;

  secomtools::dispPtrT application_;
};

// A new connector bound to the application (borrowed, may be null) into object: its mzIDispatch;
// object is cleared when the connector cannot be made.
void createTeamcenterProxy(IDispatch* application, mzComPtrC& object);
