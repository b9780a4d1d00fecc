/*
 * Hands the module name to the engine's translation registry at server init and answers 0, whether
 * or not a registry was found or took the name.
 */
#include "translator/mzComAutoTranslator.h"

#include "QuilCore/loader/mzComString.h"
#include "quilcore/mzITranslationRegistry.h"
#include "translator/translatorQuery.h"

mzComAutoTranslator::mzComAutoTranslator(const char* moduleName)
    : mzComServerStateEventC(listenerPriority), module(moduleName) {
  init();
}

int mzComAutoTranslator::serverInit() {
  if (const mzComPtrT<mzITranslationRegistry> registry = engineInterface<mzITranslationRegistry>())
    (void)registry->registerTranslation(mzComStringC(module));
  return 0;
}
