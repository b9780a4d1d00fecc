// Variable entries of a project shell document: VAR elements. A VAR under VARIABLES is a
// description (type, unit, precision, hidden flag, prompt); a VAR under CURVARSET or a VARSET
// line is a value. Which one a VAR is follows from its container. VARNAME is the key of every
// variable lookup and compares with regard to case.
#pragma once

#include <cstdint>

#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pshell/pShellBase.h"

// The name and the value text that descriptions and values share.
class pShellVarBaseC : public metaViewT<pShellVarBaseC, pShellBaseC> {
 public:
  using metaViewT::metaViewT;

  // VARNAME and VARVALUE; "" when missing.
  mzComStringC getVarName(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getVarValue(attrStateE& state = ATTRVALUEREF) const;
  // VARVALUE as a number, a decimal comma read as a point (every "," becomes "."); 0 when it
  // does not read as one.
  double getVarValueAsDouble() const;
  // The same; ok tells whether the text read as a number (an empty text does not).
  double getVarValueAsDouble(bool& ok) const;
  void setVarName(const mzComStringC& name) const;
};

// A variable description. The check-in writers store type "Z" and precision 9 for numeric
// variables and type "T" for texts.
class pShellVarDescC : public metaViewT<pShellVarDescC, pShellVarBaseC> {
 public:
  static constexpr const char* classKey = "VAR";
  using metaViewT::metaViewT;

  mzComStringC getVarType(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getVarUnit(attrStateE& state = ATTRVALUEREF) const;
  double getVarPrec(attrStateE& state = ATTRVALUEREF) const;
  int32_t getVarHidden(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getVarDesc(attrStateE& state = ATTRVALUEREF) const;
  void setVarType(const mzComStringC& type) const;
  void setVarUnit(const mzComStringC& unit) const;
  void setVarPrec(double precision) const;
  void setVarHidden(int32_t hidden) const;
  void setVarDesc(const mzComStringC& description) const;
};

// A current or tabled value of a variable.
class pShellVarValueC : public metaViewT<pShellVarValueC, pShellVarBaseC> {
 public:
  static constexpr const char* classKey = "VAR";
  using metaViewT::metaViewT;

  void setVarValue(const mzComStringC& value) const;
};
