// Access to the tree store of the outside library QuilMetaApi.
#pragma once

#include "QuilMetaApi/IMetaTreeApi.h"

// The store, or null while QuilMetaApi or its export getIMetaTreeApi cannot be had: then every
// call tries again and shows the start-up error "Error Load Service:getIMetaTreeApi". The pointer
// is module-wide, kept once set and never released while the library is loaded; the module-wide
// cleanup empties it (with the export's address) just before the core loader frees the library,
// so a call after that loads the library again. Any thread; no lock.
IMetaTreeApi* getMetaTreeApi();
