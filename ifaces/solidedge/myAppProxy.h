// The Solid Edge link's application proxy as the first conversion hands it to the CAD
// environment: the Solid Edge application proxy under a class name of its own, with no members
// of its own.
//
// Other links have a class of the same name. Each module carries its own proxy factory, in which a
// second descriptor of a name replaces the first, and the engine is only served the aliases (the
// first factory listing one wins). "myAppProxy" has no alias, so another module's "myAppProxy"
// never meets this one: each module's factory answers its own.
#pragma once

#include "secomtoolsProxy.h"

class myAppProxy : public SolidEdgeBaseProxyC {
 public:
  // application may be null (the plug-in makes it with none).
  explicit myAppProxy(IDispatch* application) : SolidEdgeBaseProxyC(application) {}

  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // "myAppProxy", based on the CAD application proxy's descriptor; no alias, no members.
  static const proxyMemberDescListS descriptor;
};
