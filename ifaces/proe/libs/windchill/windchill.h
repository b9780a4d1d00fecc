// The PDM server connector: the script object host scripts get from the generator's application
// proxy ("iface.proewindchill") to use the session's PDM server: the active server, workspaces,
// contexts, aliases and locations, the status of an object, check-in, check-out and upload. Every
// member asks the session synchronously on the calling thread; a failed toolkit call gives the
// empty text or 0, with the reason only in the log.
//
// Texts go into the toolkit's fixed buffers (an alias, url, workspace or target folder of at most
// 255 characters, a check-out name of at most 1023): a longer one is refused before the toolkit
// hears of it, logged, and the member answers the empty text or 0.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"
#include "cad/proe/proetoolkitServer.h"

class proEWindchillC : public proxyObjectC {
 public:
  proEWindchillC() = default;
  // Releases the conflicts still held.
  ~proEWindchillC() override;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // The script methods, in the descriptor's order. Check-in and check-out keep the conflicts the
  // server answered (replacing earlier ones) until ServerGetConflicts reads them.
  // Checks the model of the file name in session in; the options object's "Item"("TARGETFOLDER")
  // names the default folder (none when the call fails). 1 done, 0 not.
  int32_t ServerObjectsCheckin(const mzComStringC& name, const mzIDispatchC& options);
  // Checks the object of the name (lower-cased) out, checkout 0 only marking it; the options
  // object is not used. 1 done, 0 not.
  int32_t ServerObjectsCheckout(const mzComStringC& name, int32_t checkout, const mzIDispatchC& options);
  mzComStringC ServerLocationGet(const mzComStringC& alias);
  mzComStringC ServerAliasGet(const mzComStringC& url, const mzComStringC& workspace);
  mzComStringC ServerContextGet(const mzComStringC& alias);
  mzComStringC ServerWorkspaceGet(const mzComStringC& alias);
  mzComStringC ServerActiveGet();
  // The description of the conflicts held, which are then released; empty when none are held.
  mzComStringC ServerGetConflicts();
  // The object's check-out state and modified flag into the two script variables (0 and 0 when
  // the query fails); 1 when the query succeeded, else 0.
  int32_t ServerObjectStatusGet(const mzComStringC& server, const mzComStringC& workSpace,
                                const mzComStringC& objName, int32_t& checkoutState, int32_t& modified);

  // Uploads the model of the file name in session into the workspace (no script method): true
  // when done.
  bool ServerObjectsUpload(const mzComStringC& name);

  // "proEWindchillC": base proxyObjectC, the nine methods, no alias, no flags, no create
  // function.
  static const proxyMemberDescListS descriptor;

 private:
  // Releases the conflicts held, if any.
  void dropConflicts();

  ProServerconflicts conflicts_ = nullptr;
};

// A new connector (holding no conflicts) into object: its mzIDispatch; object is cleared when the
// connector cannot be made.
void createWindchillProxy(mzComPtrC& object);
