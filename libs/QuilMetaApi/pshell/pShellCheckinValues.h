// What the native check-ins of the CAD links share when they write variables: the index of the
// names a description set holds, the value entry in either order of its two children, and the
// text of a number as every check-in writes it.
#pragma once

#include <string>
#include <unordered_set>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/pshell/pShellVarSets.h"

// The names of a description set's VARs, kept for one walk over many names: contains answers
// whether a VAR of that name (exactly, code unit by code unit) is in the set, the first VAR of a
// name deciding and an empty name never counting, without walking the set for every name. The
// names appended through the walk are added.
class varDescIndexC {
 public:
  varDescIndexC() = default;
  explicit varDescIndexC(const pShellVarDescSetBaseC& descriptions);
  bool contains(const mzComStringC& name) const;
  void add(const mzComStringC& name);

 private:
  std::unordered_set<std::string> names_;
};

// Whether the description set holds a VAR of that name (findVar) whose VARNAME is not empty; a
// VAR with an empty VARNAME never counts.
bool descAlreadyExists(const mzComStringC& name, const pShellVarDescSetBaseC& descriptions);

// Appends one value: VARVALUE before VARNAME when valueFirst, else VARNAME before VARVALUE.
void appendVarValue(const pShellVarValueSetBaseC& set, const mzComStringC& name, const mzComStringC& value,
                    bool valueFirst);

// A number as the check-ins write values: format 'g', 14 significant digits, "." as the decimal
// point under the "C" locale.
mzComStringC checkinNumberText(double value);
