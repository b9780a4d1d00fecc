// The SolidWorks link's application proxy as the first conversion hands it to the CAD
// environment: the CAD application proxy answering the SolidWorks name and the build's release
// year, with one script method of its own ("Foo").
//
// Other links have a class of the same name. Each module carries its own proxy factory, and the
// engine is only served the aliases (the first factory listing one wins). "myAppProxy" has no
// alias, so another module's "myAppProxy" never meets this one: each module's factory answers, and
// creates by name, its own.
#pragma once

#include "QuilCadComm/cadApplicationProxy.h"

class myAppProxy : public QuilCadComm::cadApplicationProxyC {
 public:
  myAppProxy() = default;
  // Writes the trace line "~myAppProxy()" before the base destructor runs.
  ~myAppProxy() override;

  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // "Solidworks"; 0.
  [[nodiscard]] unsigned getCadName(mzComStringC& cadName) override;
  // The release year as a decimal text ("2012"); 0.
  [[nodiscard]] unsigned getCadVersion(mzComStringC& cadVersion) override;
  // The script method "Foo": "42".
  mzComStringC foo();

  // "myAppProxy", based on the CAD application proxy's descriptor, with "Foo"; no alias, and a
  // creation function for the module's own factory.
  static const proxyMemberDescListS descriptor;
};
