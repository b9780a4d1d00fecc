/*
 * Maps the fields of a VAR element to its named child elements and turns the value text into a
 * number on request. VARVALUE is kept as text, so the conversion runs anew at each call.
 * Descriptions and values share the name and value readers of pShellVarBaseC.
 */
#include "QuilMetaApi/pshell/pShellVar.h"

mzComStringC pShellVarBaseC::getVarName(attrStateE& state) const { return getStrAttr("VARNAME", state); }
mzComStringC pShellVarBaseC::getVarValue(attrStateE& state) const { return getStrAttr("VARVALUE", state); }
double pShellVarBaseC::getVarValueAsDouble() const {
  bool ok = false;
  return getVarValueAsDouble(ok);
}
double pShellVarBaseC::getVarValueAsDouble(bool& ok) const {
  mzComStringC text = getVarValue();
  ok = false;
  // "12,5" reads as 12.5. A comma is never a thousands separator, so "1,234" reads as 1.234.
  const double value =
      text.replace(mzComStringC(","), mzComStringC("."), mzComStringC::caseSensitive).toDouble(&ok);
  // A stored 0 and an unreadable text both answer 0; only ok tells them apart.
  return ok ? value : 0.0;
}
void pShellVarBaseC::setVarName(const mzComStringC& name) const { setStrAttr("VARNAME", name); }

mzComStringC pShellVarDescC::getVarType(attrStateE& state) const { return getStrAttr("VARTYPE", state); }
mzComStringC pShellVarDescC::getVarUnit(attrStateE& state) const { return getStrAttr("VARUNIT", state); }
double pShellVarDescC::getVarPrec(attrStateE& state) const { return getDoubleAttr("VARPREC", state); }
int32_t pShellVarDescC::getVarHidden(attrStateE& state) const { return getIntAttr("VARHIDDEN", state); }
mzComStringC pShellVarDescC::getVarDesc(attrStateE& state) const { return getStrAttr("VARDESC", state); }
void pShellVarDescC::setVarType(const mzComStringC& type) const { setStrAttr("VARTYPE", type); }
void pShellVarDescC::setVarUnit(const mzComStringC& unit) const { setStrAttr("VARUNIT", unit); }
void pShellVarDescC::setVarPrec(double precision) const { setDoubleAttr("VARPREC", precision); }
void pShellVarDescC::setVarHidden(int32_t hidden) const { setIntAttr("VARHIDDEN", hidden); }
void pShellVarDescC::setVarDesc(const mzComStringC& description) const { setStrAttr("VARDESC", description); }

// Only the value view has a setter for VARVALUE; a description can read it through the shared
// base.
void pShellVarValueC::setVarValue(const mzComStringC& value) const { setStrAttr("VARVALUE", value); }
