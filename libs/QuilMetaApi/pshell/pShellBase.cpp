/*
 * Reads and writes the value of one named child element through a temporary typed view on the node
 * getSafeAttr answers, so each call looks its element up anew. Also replaces the whole content of
 * one element by that of another.
 */
#include "QuilMetaApi/pshell/pShellBase.h"

#include "QuilMetaApi/metaObjValue.h"

mzComStringC pShellBaseC::getStrAttr(const mzComStringC& name, attrStateE& state) const {
  return metaObjStrC(getSafeAttr(name), false).get(state);
}

double pShellBaseC::getDoubleAttr(const mzComStringC& name, attrStateE& state) const {
  return metaObjDoubleC(getSafeAttr(name), false).get(state);
}

int32_t pShellBaseC::getIntAttr(const mzComStringC& name, attrStateE& state) const {
  return metaObjIntC(getSafeAttr(name), false).get(state);
}

void pShellBaseC::setStrAttr(const mzComStringC& name, const mzComStringC& value) const {
  metaObjStrC(getSafeAttr(name), false).set(value);
}

void pShellBaseC::setDoubleAttr(const mzComStringC& name, double value) const {
  metaObjDoubleC(getSafeAttr(name), false).set(value);
}

void pShellBaseC::setIntAttr(const mzComStringC& name, int32_t value) const {
  metaObjIntC(getSafeAttr(name), false).set(value);
}

void pShellReplaceContent(const metaObjectVirtualDataBaseC& container,
                          const metaObjectVirtualDataBaseC& source) {
  // Nodes are compared, not views, so two views on one element count as the same and its content
  // is neither cleared nor replaced by itself.
  if (!container.isValidObj() || source.getThis() == container.getThis()) return;
  if (!source.isValidObj()) return container.clearAttrs();
  container.replaceAttrs(source.getThis(), 1);
}
