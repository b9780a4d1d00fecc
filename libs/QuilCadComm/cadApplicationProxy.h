// The scriptable base of every CAD link's application proxy: the host and its scripts reach the
// CAD side through it (its lifecycle notifications, CAD name and version, engine objects by name).
// A CAD link derives its proxy and supplies the CAD name and version.
//
// Created and called on the owning thread; calls by name from other threads are marshalled to it
// (proxyObjectC). Reference counted through proxyObjectC; the message interface part shares that
// count.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComServerState.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"
#include "quilcore/mzIComAppFramework.h"

namespace QuilCadComm {

class cadApplicationProxyC : public proxyObjectC,
                             public mzComServerStateEventC,
                             public mzIComAppMessageIface {
 public:
  // Logs "INIT CADAPPLICATIONPROXYC".
  cadApplicationProxyC();

  // "mzIComAppMessageIface" answers this object's message part; the rest goes to proxyObjectC.
  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned addRef() override { return proxyObjectC::addRef(); }
  unsigned release() override { return proxyObjectC::release(); }
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
  // Logs "DONE CADAPPLICATIONPROXYC".
  ~cadApplicationProxyC() override;

  // The running engine object registered under the name into out: 0 found, 1 not (out empty).
  [[nodiscard]] virtual unsigned getObject(const mzComStringC& name, mzIDispatchC& out);
  // A new engine object of the class into out: 0 created, 1 not (out empty).
  [[nodiscard]] virtual unsigned createObject(const mzComStringC& name, mzIDispatchC& out);
  // The host application's lifecycle notifications; 0 in this class.
  virtual int32_t OnApplicationInitialized();
  virtual int32_t OnGuiInitialized();
  virtual int32_t OnScriptingInitialized();
  virtual int32_t OnCommandLineInitialized();
  // The CAD system's name ("solidedge") and version text; 0 when answered.
  [[nodiscard]] virtual unsigned getCadName(mzComStringC& cadName) = 0;
  [[nodiscard]] virtual unsigned getCadVersion(mzComStringC& cadVersion) = 0;

  // Server-state part: nothing happens at start or stop.
  int serverDone() override { return 0; }

  // Message part: nothing is shown; a CAD link's proxy may pass the texts on.
  unsigned showMessageBox(const mzComStringC& msg, int32_t buttons, int32_t& reply) override;
  unsigned showWindowMessage(const mzComStringC& msg) override;

  // The script surface (the descriptor's members).
  mzComStringC scriptCadName();
  mzComStringC scriptCadVersion();
  // The object, or an empty one; the status is not passed on.
  mzIDispatchC scriptGetObject(const mzComStringC& name);
  mzIDispatchC scriptCreateObject(const mzComStringC& name);

  static const proxyMemberDescListS descriptor;
  // The type record of the class for argument and result conversion (a pointer to the class),
  // built on first use and kept for the life of the process.
  static const proxyTypeC& proxyType();
};

}  // namespace QuilCadComm
