// Fields of the plug-in description and option views: child elements that hold one value. Reads
// and writes find the element or append it empty (so reading a description can change it); the
// peek forms never append. Views without a node read empty texts and 0 and write nothing.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaNodeCompare.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"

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

// The first (last: the last) of count items whose field (a string element, read with getString
// and so appended when missing) equals value in the case mode, or null. itemAt(k) answers the
// view of the k-th item. One pass, so the items should come from one container view (its child
// cache makes every step O(1)).
template <class ItemAt>
metaTreePtrT findByField(int32_t count, ItemAt itemAt, const mzComStringC& field, const mzComStringC& value,
                         mzComStringC::caseCompare cs, bool last = false) {
  stateT state = metaObjectVirtualDataBaseC::attrNotFound;
  // The field's key is converted once for the whole scan; getSafeAttr only appends a missing one.
  metaNodeCompareKeyC isField(field);
  for (int32_t step = 0; step < count; ++step) {
    auto item = itemAt(last ? count - 1 - step : step);
    if (!item.isValidObj()) continue;
    metaTreePtrT element = metaFindNode(metaops::firstChild(item.getThis()), isField, 0);
    if (!element) element = item.getSafeAttr(field);
    if (metaObjStrC(element, false).get(state).compare(value, cs) == 0) return item.getThis();
  }
  return nullptr;
}

// findByField over the "ID" field, first match.
template <class ItemAt>
metaTreePtrT findById(int32_t count, ItemAt itemAt, const mzComStringC& id, mzComStringC::caseCompare cs) {
  return findByField(count, itemAt, "ID", id, cs);
}

}  // namespace dllfield
