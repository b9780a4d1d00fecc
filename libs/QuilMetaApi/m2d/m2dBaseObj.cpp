/*
 * Answers whether a node has the given class; null gives false.
 */
#include "QuilMetaApi/m2d/m2dBaseObj.h"

bool m2dIsClass(metaTreePtrT node, const mzComStringC& key) {
  return node && metaObjectC(node, false).isValidClass(key);
}
