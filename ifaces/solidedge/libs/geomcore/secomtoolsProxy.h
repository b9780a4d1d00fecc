// The Solid Edge link's scriptable CAD application proxy: answers the CAD name ("solidedge") and
// version ("103") and hands out the document-management connectors ("iface.solidedgeinsight",
// "iface.solidedgeteamcenter"); everything else is the base application proxy's. The class has no
// alias, so the engine never creates it by name; the link makes its proxies itself.
#pragma once

#include "QuilCadComm/cadApplicationProxy.h"
#include "win32/oleauto.h"

class SolidEdgeBaseProxyC : public QuilCadComm::cadApplicationProxyC {
 public:
  // application: the Solid Edge application object (may be null); the proxy holds a reference
  // to it until it is destroyed and binds the connectors it hands out to it.
  explicit SolidEdgeBaseProxyC(IDispatch* application);
  ~SolidEdgeBaseProxyC() override;

  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // The connector names (without regard to case) give a new connector proxy, or an empty object
  // when it cannot be made, and 0; any other name is answered as the base class does.
  [[nodiscard]] unsigned getObject(const mzComStringC& name, mzIDispatchC& out) override;
  // "solidedge" and "103"; 0.
  [[nodiscard]] unsigned getCadName(mzComStringC& cadName) override;
  [[nodiscard]] unsigned getCadVersion(mzComStringC& cadVersion) override;

  static const proxyMemberDescListS descriptor;

 private:
  IDispatch* application_;
};
