// Fields of the plug-in description and option views: child elements that hold one value. Reads
// and writes find the element or append it empty (so reading a description can change it); the
// peek forms never append. Views without a node read empty texts and 0 and write nothing.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObject.h"

namespace dllfield {

using stateT = metaObjectVirtualDataBaseC::attrStateE;

mzComStringC getString(const metaObjectVirtualDataBaseC& view, const mzComStringC& key, stateT& state);
void setString(const metaObjectVirtualDataBaseC& view, const mzComStringC& key, const mzComStringC& text);
int32_t getInt(const metaObjectVirtualDataBaseC& view, const mzComStringC& key, stateT& state);
void setInt(const metaObjectVirtualDataBaseC& view, const mzComStringC& key, int32_t value);
double getDouble(const metaObjectVirtualDataBaseC& view, const mzComStringC& key, stateT& state);
void setDouble(const metaObjectVirtualDataBaseC& view, const mzComStringC& key, double value);
// The string of an existing field into text; false (text empty) when the field or its string is
// missing. Appends nothing.
bool peekString(const metaObjectVirtualDataBaseC& view, const mzComStringC& key, mzComStringC& text);

// Detaches node from its parent and releases it with its subtree; false for no node.
bool detachAndRelease(metaTreePtrT node);

// The first of count items whose "ID" field equals id in the case mode, or null. itemAt(k)
// answers the view of the k-th item; each item's "ID" is read with getString (appended when
// missing). One pass, so the items should come from one container view (its child cache makes
// every step O(1)).
template <class ItemAt>
metaTreePtrT findById(int32_t count, ItemAt itemAt, const mzComStringC& id, mzComStringC::caseCompare cs) {
  const mzComStringC idKey("ID");
  stateT state = metaObjectVirtualDataBaseC::attrNotFound;
  for (int32_t k = 0; k < count; ++k) {
    auto item = itemAt(k);
    if (item.isValidObj() && getString(item, idKey, state).compare(id, cs) == 0) return item.getThis();
  }
  return nullptr;
}

}  // namespace dllfield
