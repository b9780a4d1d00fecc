// The Inventor link's application proxy as the first conversion hands it to the CAD environment:
// the CAD application proxy with Inventor's name and release year, and the script methods "Foo"
// and "GetDefaultTemplate", which asks the running Inventor for the template of a new document.
//
// Other links have a class of the same name; each module's proxy factory answers its own.
#pragma once

#include "QuilCadComm/cadApplicationProxy.h"
#include "QuilCore/loader/mzComVariant.h"

class myAppProxy : public QuilCadComm::cadApplicationProxyC {
 public:
  myAppProxy() = default;
  // Traced as "~myAppProxy()".
  ~myAppProxy() override;

  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  // "INVENTOR"; 0.
  [[nodiscard]] unsigned getCadName(mzComStringC& cadName) override;
  // The release year ("2012"); 0.
  [[nodiscard]] unsigned getCadVersion(mzComStringC& cadVersion) override;

  // "42".
  mzComStringC Foo();
  // The full name of the template file the running Inventor's file manager gives for the
  // document type and system of measure (integers; an empty or non-numeric argument fails the
  // call with the proxy machinery's conversion error). Without a running Inventor or its file
  // manager raises _com_error(E_POINTER); Inventor's failures raise theirs.
  mzComStringC GetDefaultTemplate(const mzComVariantC& docType, const mzComVariantC& measure);

  // "myAppProxy", based on the CAD application proxy's descriptor.
  static const proxyMemberDescListS descriptor;
};
