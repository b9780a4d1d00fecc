/*
 * Gives check-in writers two ways to ask whether a variable is described, an index for many names
 * and a direct search for one, and writes values and number texts.
 */
#include "QuilMetaApi/pshell/pShellCheckinValues.h"

#include "QuilMetaApi/docattr/mExtAttr.h"

varDescIndexC::varDescIndexC(const pShellVarDescSetBaseC& descriptions) {
  const int32_t count = descriptions.countItems();
  // Reading VARNAME appends it empty to a VAR that lacks one, so building the index can change the
  // tree.
  for (int32_t index = 0; index < count; ++index) add(descriptions.getItem(index).getVarName());
}

bool varDescIndexC::contains(const mzComStringC& name) const {
  return !name.isEmpty() && names_.count(name.toStdString()) != 0;
}

void varDescIndexC::add(const mzComStringC& name) {
  if (!name.isEmpty()) names_.insert(name.toStdString());
}

bool descAlreadyExists(const mzComStringC& name, const pShellVarDescSetBaseC& descriptions) {
  const pShellVarDescC found = descriptions.findVar(name);
  // The name is tested too, because a search for "" finds a VAR whose VARNAME is empty or missing.
  return found.isValidObj() && !found.getVarName().isEmpty();
}

void appendVarValue(const pShellVarValueSetBaseC& set, const mzComStringC& name, const mzComStringC& value,
                    bool valueFirst) {
  const pShellVarValueC entry = set.addItem();
  // A setter creates its child when missing, so in a new entry the order of the calls decides the
  // order of the elements.
  if (valueFirst) {
    entry.setVarValue(value);
    entry.setVarName(name);
  } else {
    entry.setVarName(name);
    entry.setVarValue(value);
  }
}

// Fourteen digits drop binary rounding noise: 0.1 + 0.2, held as 0.30000000000000004, is written
// as 0.3.
mzComStringC checkinNumberText(double value) { return metaDoubleToString(value, 'g', 14); }
