// The root of a check-in description (CHECKINOUT) and its header (HEADER). The fields of the
// header belong to the check-in and check-out code; these views give the layout.
#pragma once

#include "QuilMetaApi/pshell/pShellBase.h"
#include "QuilMetaApi/pshell/pShellDoc.h"

class pShellGlobalHeaderC : public pShellBaseC {
 public:
  using pShellBaseC::pShellBaseC;
  pShellGlobalHeaderC() = default;

  static mzComStringC getClassKey() { return mzComStringC("HEADER"); }
};

class pShellHeaderC : public pShellBaseC {
 public:
  using pShellBaseC::pShellBaseC;
  pShellHeaderC() = default;

  static mzComStringC getClassKey() { return mzComStringC("CHECKINOUT"); }
  // A view on a new detached CHECKINOUT element, owning it when owns is set.
  static pShellHeaderC create(bool owns);

  // HEADER and DOCUMENT, each created empty when missing.
  pShellGlobalHeaderC getGlobalHeader() const { return getChildView<pShellGlobalHeaderC>(); }
  pShellDocCheckinC getDocument() const {
    return pShellDocCheckinC(getChildView<pShellDocBaseC>().getThis(), false);
  }
};
