// The engine's registry of translation domains: a library names its module when the engine
// starts, and the string service's translate then finds that module's catalog for the texts it is
// asked to translate in the module's context.
#pragma once

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzComStringC;

class mzITranslationRegistry : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzITranslationRegistry"};
    return id;
  }

  // Slot 3: loads the catalog "translations/<module>_<language>.qm" of the registered resources
  // for the installation's language (TAVORIN_LANGUAGE). 0 also when there is no language or no
  // catalog (texts then stay as given).
  virtual unsigned registerTranslation(const mzComStringC& module) = 0;

 protected:
  ~mzITranslationRegistry() = default;
};
