/*
 * Converts a handler's name once on construction, so that lookups need no conversion.
 */
#include "QuilMetaApi/metaread/reader/metaCom.h"

#include "QuilMetaApi/metaStoreOps.h"

metaComC::metaComC(const mzComStringC& name) : name_(name), storeName_(metaops::utf8(name)) {}

metaTreePtrT metaComC::getInputObject(metaTreePtrT node) { return metaops::firstChild(node); }
