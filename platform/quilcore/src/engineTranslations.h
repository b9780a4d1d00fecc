// Inside the core library stand-in: the engine's resource and translation registries. Resource
// tables become Qt resources; a registered module's catalog for the installation's language
// (TAVORIN_LANGUAGE) is loaded with QTranslator from ":/translations/<module>_<language>.qm", and
// the string service's translate looks texts up in the catalog of the context's module. A
// catalog goes when the last registered table that holds its file is unregistered.
#pragma once

#include <string>

#include "quilcore/mzIResourceRegistry.h"
#include "quilcore/mzITranslationRegistry.h"

namespace quilcore {

// The two registries as the engine answers them (static objects; the engine's identity is theirs
// for mzIUnknown).
mzIResourceRegistry* resourceRegistry();
mzITranslationRegistry* translationRegistry();

// Loads the module's catalog for the installation's language (what registerTranslation does for a
// module name); journals the outcome. 0.
unsigned registerModuleTranslation(const std::u16string& module);

// The text translated in the context of a registered module; false when that module has no
// catalog or the catalog lacks the text (the caller then answers the text itself).
bool translateText(const std::u16string& text, const std::u16string& context, std::u16string& out);

// Forgets every table and catalog (engine reset, for tests).
void resetTranslations();

}  // namespace quilcore
