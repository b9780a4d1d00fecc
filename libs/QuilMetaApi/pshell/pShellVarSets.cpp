#include "QuilMetaApi/pshell/pShellVarSets.h"

namespace {

// The first item of the set whose VARNAME equals name. The count is asked again after each item,
// so entries appended meanwhile are searched too; the container's child cache keeps each step
// constant.
template <class Set>
auto findVarIn(const Set& set, const mzComStringC& name) -> decltype(set.getItem(0)) {
  using itemT = decltype(set.getItem(0));
  for (int32_t index = 0; index < set.countItems(); ++index) {
    itemT item = set.getItem(index);
    if (item.getVarName() == name) return itemT(item.getThis(), false);
  }
  return itemT();
}

}  // namespace

pShellVarTabLineC pShellVarTabLineC::create(bool owns) { return pShellCreateView<pShellVarTabLineC>(owns); }
pShellVarTableC pShellVarTableC::create(bool owns) { return pShellCreateView<pShellVarTableC>(owns); }
pShellVarTabLineC pShellVarTableC::insertItem(pShellVarTabLineC& line) const {
  return pShellAttachLast(*this, line);
}

mzComStringC pShellVarDescSetBaseC::keyVariables() { return pShellVariableSetC::getClassKey(); }

pShellVarDescC pShellVarDescSetBaseC::findVar(const mzComStringC& name) const {
  return findVarIn(*this, name);
}

pShellVarValueC pShellVarValueSetBaseC::findVar(const mzComStringC& name) const {
  return findVarIn(*this, name);
}
