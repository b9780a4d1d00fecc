/*
 * Reads and writes single-value child elements by wrapping the element in a value view of the
 * wanted type for just one call. The get and set functions go through getSafeAttr, while
 * peekString uses findAttr and so leaves the tree as it is. The wrappers borrow the element, so
 * their end releases nothing.
 */
#include "QuilMetaApi/dlliface/dllifaceFields.h"

#include "QuilMetaApi/metaObjValue.h"

namespace dllfield {

mzComStringC getString(const metaObjectVirtualDataBaseC& view, const mzComStringC& key, stateT& state) {
  return metaObjStrC(view.getSafeAttr(key), false).get(state);
}

void setString(const metaObjectVirtualDataBaseC& view, const mzComStringC& key, const mzComStringC& text) {
  metaObjStrC(view.getSafeAttr(key), false).set(text);
}

int32_t getInt(const metaObjectVirtualDataBaseC& view, const mzComStringC& key, stateT& state) {
  return metaObjIntC(view.getSafeAttr(key), false).get(state);
}

void setInt(const metaObjectVirtualDataBaseC& view, const mzComStringC& key, int32_t value) {
  metaObjIntC(view.getSafeAttr(key), false).set(value);
}

double getDouble(const metaObjectVirtualDataBaseC& view, const mzComStringC& key, stateT& state) {
  return metaObjDoubleC(view.getSafeAttr(key), false).get(state);
}

void setDouble(const metaObjectVirtualDataBaseC& view, const mzComStringC& key, double value) {
  metaObjDoubleC(view.getSafeAttr(key), false).set(value);
}

bool peekString(const metaObjectVirtualDataBaseC& view, const mzComStringC& key, mzComStringC& text) {
  // Starts as not found, so the result is true only when get reports the string as found.
  stateT state = metaObjectVirtualDataBaseC::attrNotFound;
  text = metaObjStrC(view.findAttr(key), false).get(state);
  return state == metaObjectVirtualDataBaseC::attrFound;
}

bool detachAndRelease(metaTreePtrT node) {
  if (!node) return false;
  // Borrowed at first; ownership passes only with the unlink, and the subtree is released when
  // this local goes out of scope on return.
  metaObjectC detached(node, false);
  detached.unlink(true);  // the view owns it now and releases it when it goes
  return true;
}

}  // namespace dllfield
