// Access to the tree store of the outside library QuilMetaApi.
#pragma once

#include "QuilMetaApi/IMetaTreeApi.h"

// The store, or null while QuilMetaApi or its export getIMetaTreeApi cannot be had: then every
// call tries again and shows the start-up error "Error Load Service:getIMetaTreeApi". The pointer
// is module-wide, kept once set and never released. Any thread; no lock.
IMetaTreeApi* getMetaTreeApi();
