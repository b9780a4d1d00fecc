/*
 * Reads ini data held as tree nodes. Entry and section lookups share one search helper, which
 * fetches items through a lambda and compares a single field. The two text getters build on
 * getEntry and differ in how they report a missing entry.
 */
#include "QuilMetaApi/dlliface/mIni.h"

#include "QuilMetaApi/dlliface/dllifaceFields.h"

mzComStringC mIniEntryC::getKey(attrStateE& state) const { return dllfield::getString(*this, "KEY", state); }
mzComStringC mIniEntryC::getText(attrStateE& state) const {
  return dllfield::getString(*this, "TEXT", state);
}
mzComStringC mIniSectionC::getName(attrStateE& state) const {
  return dllfield::getString(*this, "NAME", state);
}

// With an entry "Path" followed by an entry "PATH", a search for "path" gives the second, so a
// later duplicate overrides an earlier one.
mIniEntryC mIniEntriesC::getEntry(const mzComStringC& key) const {
  return mIniEntryC(dllfield::findByField(
                        countItems(), [&](int32_t k) { return getItem(k); }, "KEY", key,
                        mzComStringC::caseInsensitive, true),
                    false);
}

mzComStringC mIniEntriesC::getEntryText(const mzComStringC& key, attrStateE& state) const {
  const mIniEntryC entry = getEntry(key);
  // The state tells whether the entry exists, not whether it has text.
  state = entry.isValidClass() ? attrFound : attrNotFound;
  return state == attrFound ? entry.getText() : mzComStringC();
}

mzComStringC mIniEntriesC::getEntryTextDef(const mzComStringC& key, const mzComStringC& defaultText) const {
  const mIniEntryC entry = getEntry(key);
  return entry.isValidClass() ? entry.getText() : defaultText;
}

mIniSectionC mIniSectionsC::getSection(const mzComStringC& name) const {
  return mIniSectionC(dllfield::findByField(
                          countItems(), [&](int32_t k) { return getItem(k); }, "NAME", name,
                          mzComStringC::caseInsensitive, true),
                      false);
}
