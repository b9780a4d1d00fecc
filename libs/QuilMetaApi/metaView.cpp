/*
 * Reads the store's key text first; a refused read answers false.
 */
#include "QuilMetaApi/metaView.h"

#include <string>

#include "QuilMetaApi/metaStoreOps.h"

bool metaIsElement(metaTreePtrT node, std::string_view key) {
  std::string text;
  return metaops::keyTextInto(node, text) && text == key;
}
