// The core library's translation manager: registers a module's translations with the engine's
// translation registry, and maps the language names of the installation (TAVORIN_LANGUAGE) to
// the ISO country codes of their main country and back (REPORTS.md has the table).
#pragma once

#include "quilcore/PString.h"
#include "quilcore/quilcoreExport.h"

class QUILCORE_CLASS PTranslateManager {
 public:
  static PTranslateManager& instance();

  // Loads the module's catalog for the installation's language from the registered resources
  // (":/translations/<module>_<language>.qm"); PString::translate then finds its texts under the
  // context of the module's name. Journal: the engine's "registerTranslation" lines.
  void registerModule(const PString& module);

  // "german" gives "DE" (language names in any case; a code of two letters, for example "de",
  // is taken as the language itself); empty for a language the table lacks.
  static PString mapLangToCountryIso(const PString& language);
  // "de" or "DE" gives "german"; empty for a code the table lacks.
  static PString mapIsoToLang(const PString& country);

 private:
  PTranslateManager() = default;
};
