/*
 * Reads and writes the creation options stored under a document node. Control runs from the
 * options to their settings list and on to one setting, whose name is compared in normalised form.
 * The ordinary accessors go through getSafeAttr and so add what is missing, while findSettingValue
 * steps down with findAttr to leave absent options, lists and values absent.
 */
#include "QuilMetaApi/docattr/mDocCreationOptions.h"

#include "QuilMetaApi/docattr/mDocument.h"

namespace {

// The key strings are built on first use and then shared, which spares each access a new string
// and avoids depending on static initialisation order.
const mzComStringC& keyKey() {
  static const mzComStringC key("KEY");
  return key;
}
const mzComStringC& keyVal() {
  static const mzComStringC key("VAL");
  return key;
}

}  // namespace

mDocumentCreationOptionSettingC mDocumentCreationOptionSettingC::create(bool owns) {
  // The local view does not own the node, so the node survives the end of this function;
  // ownership, if asked for, lies with the returned view alone.
  const metaObjectC made = metaObjectVirtualDataBaseC::create(getClassKey(), false);
  return mDocumentCreationOptionSettingC(made.getThis(), owns);
}

mzComStringC mDocumentCreationOptionSettingC::getKey(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(keyKey()), false).get(state);
}

void mDocumentCreationOptionSettingC::setKey(const mzComStringC& name) const {
  // Normalising here keeps stored keys in one form, whatever spelling the caller passes.
  metaObjStrC(getSafeAttr(keyKey()), false).set(name.normalized());
}

mzComStringC mDocumentCreationOptionSettingC::getVal(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(keyVal()), false).get(state);
}

mzComStringC mDocumentCreationOptionSettingC::getValOr(const mzComStringC& defaultValue) const {
  const mzComStringC value = getVal();
  return value.isEmpty() ? defaultValue : value;
}

int32_t mDocumentCreationOptionSettingC::getValueAsInt(int32_t defaultValue) const {
  const mzComStringC value = getVal();
  // A stored "0" is not empty and gives 0, not the default; the default stands in for empty or
  // missing text.
  return value.isEmpty() ? defaultValue : value.toInt();
}

mDocumentCreationOptionAttrMapC mDocumentCreationOptionSettingC::getAttrMap() const {
  return mDocumentCreationOptionAttrMapC(getSafeAttr(mDocumentCreationOptionAttrMapC::getClassKey()), false);
}

mExtAttrListC mDocumentCreationOptionSettingC::getFirstAttrList() const {
  const mDocumentCreationOptionAttrMapC map = getAttrMap();
  // Asking the map for the pair's class key gives its first pair, or a new one in an empty map, so
  // the result is a list that can be filled at once.
  return mDocumentCreationOptionAttrPairC(map.getSafeAttr(mDocumentCreationOptionAttrPairC::getClassKey()),
                                          false)
      .getValue();
}

mDocumentCreationOptionSettingC mDocumentCreationOptionSettingsC::getSetting(const mzComStringC& name,
                                                                             int32_t create) const {
  // Without a node there is no list to search or to append to, so even a call with create set ends
  // here.
  if (!isValidObj()) return mDocumentCreationOptionSettingC();
  // A key read from a file keeps the spelling it was written in; it meets the name in any case.
  const mzComStringC wanted = name.normalized();
  for (int32_t i = 0; i < countItems(); ++i) {
    const mDocumentCreationOptionSettingC setting = getItem(i);
    // The first match wins, so a later setting with the same normalised name is not reached.
    if (setting.isValidObj() && setting.getKey().normalized() == wanted) return setting;
  }
  if (!create) return mDocumentCreationOptionSettingC();
  const mDocumentCreationOptionSettingC added = addItem();
  added.setKey(name);
  return added;
}

pageMemC<mzComStringC, 8> mDocumentCreationOptionSettingsC::getKeysWithPrefix(
    const mzComStringC& prefix) const {
  pageMemC<mzComStringC, 8> keys;
  const mzComStringC wanted = prefix.normalized();
  for (int32_t i = 0; i < countItems(); ++i) {
    const mzComStringC key = getItem(i).getKey();
    // Position 0 means the key begins with the prefix. Both sides are normalised for the test, but
    // the key is returned as stored. When add fails the loop ends, and the keys gathered so far
    // are returned.
    if (key.normalized().indexOf(wanted, 0, mzComStringC::caseSensitive) == 0 && !keys.add(key)) break;
  }
  return keys;
}

mDocumentCreationOptionAttrMapC mDocumentCreationOptionsC::getAttrMap() const {
  return mDocumentCreationOptionAttrMapC(getSafeAttr(mDocumentCreationOptionAttrMapC::getClassKey()), false);
}

mDocumentCreationOptionsC mDocumentCreationOptionsC::getCreationOptions(
    const metaObjectVirtualDataBaseC& document) {
  return mDocumentC(document.getThis(), false).getCreationOptions();
}

mDocumentCreationOptionSettingsC mDocumentCreationOptionsC::getSettings() const {
  return mDocumentCreationOptionSettingsC(getSafeAttr(mDocumentCreationOptionSettingsC::getClassKey()),
                                          false);
}

mzComStringC mDocumentCreationOptionsC::findSettingValue(metaTreePtrT document, const mzComStringC& name) {
  const metaTreePtrT options =
      document ? metaObjectC(document, false).findAttr(mzComStringC(classKey)) : nullptr;
  const metaTreePtrT settings =
      options ? metaObjectC(options, false).findAttr(mzComStringC(mDocumentCreationOptionSettingsC::classKey))
              : nullptr;
  if (!settings) return mzComStringC();
  // The setting's getVal would add a missing "VAL"; the value is read where it is.
  const mDocumentCreationOptionSettingC setting =
      mDocumentCreationOptionSettingsC(settings, false).getSetting(name, 0);
  const metaTreePtrT value = setting.isValidObj() ? setting.findAttr(keyVal()) : nullptr;
  return value ? metaObjStrC(value, false).get(ATTRVALUEREF) : mzComStringC();
}
