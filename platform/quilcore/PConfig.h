// The core library's configuration file class: a file of "[Block]" lines and "key=value" lines, in
// the syntax of the host's configuration files (docs/model-keys.md): blocks and keys compare
// without regard to ASCII case, blanks around keys and values do not count, other lines are
// comments. The file is UTF-8. A configuration is used by one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "quilcore/PString.h"
#include "quilcore/quilcoreExport.h"

// One value read from a configuration: the entry's text, or the default given for a missing one.
class QUILCORE_CLASS PConfigValue {
 public:
  explicit PConfigValue(const PString& text) : text_(text) {}

  // True for "true" (any case) and for a number other than 0; false for everything else.
  bool GetBool() const;
  // The C-locale number of the text (blanks around it allowed); 0.0 when it holds none.
  double GetDouble() const;

 private:
  PString text_;
};

class QUILCORE_CLASS PConfig {
 public:
  // read: the file is read now (a missing or unreadable file gives a configuration without
  // entries); false: the configuration starts without entries and the file is not looked at.
  PConfig(const PString& path, bool read);

  // The value of the key in the block; the default's text when the block has no such key.
  PConfigValue operator()(const PString& key, const PString& block, const PString& defaultValue) const;

 private:
  std::vector<std::string> lines_;
};
