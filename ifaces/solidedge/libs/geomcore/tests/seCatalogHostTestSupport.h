// The host in-process in English, with the catalog of a test program's module registered for the
// translated texts of the steps under test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include "QuilCadComm/userMessages.h"
#include "quilcore/mzIResourceRegistry.h"
#include "quilcore/mzITranslationRegistry.h"
#include "translator/translatorQuery.h"
#include "zentrova/zentrovaHost.h"

class seCatalogHostC {
 public:
  // Starts the host and registers the catalog; a fatal failure when a step fails (checked with
  // ASSERT_NO_FATAL_FAILURE).
  void start(const mzComResourceTableS& catalog) {
    catalog_ = &catalog;
    ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "en", 1), 0);
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.registerServices());
    resources_ = engineInterface<mzIResourceRegistry>();
    const mzComPtrT<mzITranslationRegistry> translations = engineInterface<mzITranslationRegistry>();
    ASSERT_TRUE(resources_.isValid() && translations.isValid());
    ASSERT_EQ(resources_->registerResource(catalog_), 0u);
    ASSERT_EQ(translations->registerTranslation(QuilCadComm::moduleName()), 0u);
  }
  // Unregisters the catalog, stops the host and unloads its modules.
  void stop() {
    if (resources_.isValid()) {
      EXPECT_EQ(resources_->unregisterResource(catalog_), 0u);
    }
    resources_ = {};
    (void)host_.stop();
    (void)host_.unloadModules();
  }

 private:
  zentrovaHostC host_;
  const mzComResourceTableS* catalog_ = nullptr;
  mzComPtrT<mzIResourceRegistry> resources_;
};
