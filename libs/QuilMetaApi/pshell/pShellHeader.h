// The root of a check-in description (CHECKINOUT) and its header (HEADER). The fields of the
// header belong to the check-in and check-out code; these views give the layout.
#pragma once

#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pshell/pShellBase.h"
#include "QuilMetaApi/pshell/pShellDoc.h"

class pShellGlobalHeaderC : public metaViewT<pShellGlobalHeaderC, pShellBaseC> {
 public:
  static constexpr const char* classKey = "HEADER";
  using metaViewT::metaViewT;

  // DESTPRJDIR, the project folder the check-in's files go to.
  void setDestPrjDir(const mzComStringC& folder) const { setStrAttr("DESTPRJDIR", folder); }
};

class pShellHeaderC : public metaViewT<pShellHeaderC, pShellBaseC> {
 public:
  static constexpr const char* classKey = "CHECKINOUT";
  using metaViewT::metaViewT;

  // A view on a new detached CHECKINOUT element, owning it when owns is set.
  static pShellHeaderC create(bool owns);

  // HEADER and DOCUMENT, each created empty when missing.
  pShellGlobalHeaderC getGlobalHeader() const { return getChildView<pShellGlobalHeaderC>(); }
  pShellDocCheckinC getDocument() const {
    return pShellDocCheckinC(getChildView<pShellDocBaseC>().getThis(), false);
  }
};
