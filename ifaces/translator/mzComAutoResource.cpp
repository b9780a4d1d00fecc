/*
 * Enters the table in the engine's registry when the server starts and takes the same table out
 * when it ends, asking the engine for the registry afresh each time.
 */
#include "translator/mzComAutoResource.h"

#include "QuilCore/loader/mzComEngine.h"
#include "translator/translatorQuery.h"

mzComAutoResource::mzComAutoResource(const mzComResourceTableS* resourceTable)
    : mzComServerStateEventC(listenerPriority), table(resourceTable) {
  init();
}

int mzComAutoResource::serverInit() {
  if (const mzComPtrT<mzIResourceRegistry> registry = engineInterface<mzIResourceRegistry>())
    (void)registry->registerResource(table);
  // Also 0 when no registry was found or its answer was a failure.
  return 0;
}

int mzComAutoResource::serverDone() {
  if (const mzComPtrT<mzIResourceRegistry> registry = engineInterface<mzIResourceRegistry>())
    (void)registry->unregisterResource(table);
  return 0;
}
