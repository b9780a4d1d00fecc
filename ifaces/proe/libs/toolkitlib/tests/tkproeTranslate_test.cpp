// The layer's user texts, in a program named as the Wildfire 5 generator (wfgen5): translated in
// its module's context with that module's catalog registered, unchanged without it.

#include "proe/tkproe.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "quilcore/mzIResourceRegistry.h"
#include "quilcore/mzITranslationRegistry.h"
#include "translator/translatorQuery.h"
#include "translatorTestSupport.h"

extern const mzComResourceTableS wfgen5TestCatalog;

namespace {

using tkproeTranslate = translatorHostTest;

// The order matters: the text is first asked for while the module has no catalog, then the catalog
// is registered and the same text must come back in English.
TEST_F(tkproeTranslate, TextsAreTranslatedInTheGeneratorsModuleContext) {
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "en", 1), 0);
  EXPECT_EQ(QuilCadComm::moduleName().toStdString(), "wfgen5");
  const char* text = "Komponente konnte nicht ersetzt werden";
  // Without a catalog the source text itself is the answer, not an empty text or an error.
  EXPECT_EQ(translateModuleText(text).toStdString(), text) << "no catalog of the module yet";

  const mzComPtrT<mzIResourceRegistry> resources = engineInterface<mzIResourceRegistry>();
  const mzComPtrT<mzITranslationRegistry> translations = engineInterface<mzITranslationRegistry>();
  ASSERT_TRUE(resources.isValid());
  ASSERT_TRUE(translations.isValid());
  ASSERT_EQ(resources->registerResource(&wfgen5TestCatalog), 0u);
  ASSERT_EQ(translations->registerTranslation(QuilCadComm::moduleName()), 0u);
  EXPECT_EQ(translateModuleText(text).toStdString(), "The component could not be replaced");
  // A text that the registered catalog lacks is also returned unchanged.
  EXPECT_EQ(translateModuleText("Nicht im Katalog").toStdString(), "Nicht im Katalog");
  // The environment belongs to the whole process, so the language is removed again after the
  // catalog resource; later tests would otherwise run with it.
  EXPECT_EQ(resources->unregisterResource(&wfgen5TestCatalog), 0u);
  unsetenv("TAVORIN_LANGUAGE");
}

}  // namespace
