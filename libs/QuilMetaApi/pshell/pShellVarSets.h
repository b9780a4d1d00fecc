// Sets of variable entries: the descriptions (VARIABLES), the current values (CURVARSET) and the
// table of value sets (VARSETTABLE, one VARSET line per set). Each set sees only its own VAR
// children.
#pragma once

#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/pshell/pShellVar.h"

class pShellVarDescSetBaseC : public metaObjKeyContainerTemplateC<pShellVarDescC> {
 public:
  using metaObjKeyContainerTemplateC::metaObjKeyContainerTemplateC;
  pShellVarDescSetBaseC() = default;

  // The first description in document order whose VARNAME equals name (with regard to case); a
  // view without node when none does. Reading VARNAME appends it to entries that lack it.
  pShellVarDescC findVar(const mzComStringC& name) const;
};

class pShellVariableSetC : public pShellVarDescSetBaseC {
 public:
  using pShellVarDescSetBaseC::pShellVarDescSetBaseC;
  pShellVariableSetC() = default;

  static mzComStringC getClassKey() { return mzComStringC("VARIABLES"); }
};

class pShellVarValueSetBaseC : public metaObjKeyContainerTemplateC<pShellVarValueC> {
 public:
  using metaObjKeyContainerTemplateC::metaObjKeyContainerTemplateC;
  pShellVarValueSetBaseC() = default;

  // As pShellVarDescSetBaseC::findVar, over the values.
  pShellVarValueC findVar(const mzComStringC& name) const;
};

class pShellCurVarSetC : public pShellVarValueSetBaseC {
 public:
  using pShellVarValueSetBaseC::pShellVarValueSetBaseC;
  pShellCurVarSetC() = default;

  static mzComStringC getClassKey() { return mzComStringC("CURVARSET"); }
};

// One value set of the table.
class pShellVarTabLineC : public pShellVarValueSetBaseC {
 public:
  using pShellVarValueSetBaseC::pShellVarValueSetBaseC;
  pShellVarTabLineC() = default;

  static mzComStringC getClassKey() { return mzComStringC("VARSET"); }
};

class pShellVarTableC : public metaObjKeyContainerTemplateC<pShellVarTabLineC> {
 public:
  using metaObjKeyContainerTemplateC::metaObjKeyContainerTemplateC;
  pShellVarTableC() = default;

  static mzComStringC getClassKey() { return mzComStringC("VARSETTABLE"); }
};
