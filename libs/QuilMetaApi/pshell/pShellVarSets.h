// Sets of variable entries: the descriptions (VARIABLES), the current values (CURVARSET) and the
// table of value sets (VARSETTABLE, one VARSET line per set). Each set sees only its own VAR
// children.
#pragma once

#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pshell/pShellVar.h"

class pShellVarDescSetBaseC
    : public metaViewT<pShellVarDescSetBaseC, metaObjKeyContainerTemplateC<pShellVarDescC>> {
 public:
  using metaViewT::metaViewT;

  // The first description in document order whose VARNAME equals name (with regard to case); a
  // view without node when none does. Reading VARNAME appends it to entries that lack it.
  pShellVarDescC findVar(const mzComStringC& name) const;
  // A new empty VAR appended at the end (addItem).
  pShellVarDescC addVar() const { return addItem(); }
  // The element name of a document's variable descriptions (pShellVariableSetC).
  static mzComStringC keyVariables();
};

class pShellVariableSetC : public metaViewT<pShellVariableSetC, pShellVarDescSetBaseC> {
 public:
  static constexpr const char* classKey = "VARIABLES";
  using metaViewT::metaViewT;
};

class pShellVarValueSetBaseC
    : public metaViewT<pShellVarValueSetBaseC, metaObjKeyContainerTemplateC<pShellVarValueC>> {
 public:
  using metaViewT::metaViewT;

  // As pShellVarDescSetBaseC::findVar, over the values.
  pShellVarValueC findVar(const mzComStringC& name) const;
  // A new empty VAR appended at the end (addItem).
  pShellVarValueC addVar() const { return addItem(); }
  // The name the project-shell callers use for countItems: the number of value entries.
  int32_t countVars() const { return countItems(); }
};

class pShellCurVarSetC : public metaViewT<pShellCurVarSetC, pShellVarValueSetBaseC> {
 public:
  static constexpr const char* classKey = "CURVARSET";
  using metaViewT::metaViewT;
};

// One value set of the table.
class pShellVarTabLineC : public metaViewT<pShellVarTabLineC, pShellVarValueSetBaseC> {
 public:
  static constexpr const char* classKey = "VARSET";
  using metaViewT::metaViewT;

  // A view on a new detached VARSET element, owning it when owns is set.
  static pShellVarTabLineC create(bool owns);
};

class pShellVarTableC : public metaViewT<pShellVarTableC, metaObjKeyContainerTemplateC<pShellVarTabLineC>> {
 public:
  static constexpr const char* classKey = "VARSETTABLE";
  using metaViewT::metaViewT;

  // A view on a new detached VARSETTABLE element, owning it when owns is set.
  static pShellVarTableC create(bool owns);
  // line's node attached (not copied) as the last line; line borrows it afterwards. A view
  // without node, and the table unchanged, when line holds no detached VARSET element.
  pShellVarTabLineC insertItem(pShellVarTabLineC& line) const;
  // A new empty VARSET line appended at the end (addItem).
  pShellVarTabLineC addLine() const { return addItem(); }
};
