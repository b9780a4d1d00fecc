/*
 * Gives access to the name, attribute and unit fields of a document node and derives usable names
 * from them. A generic name falls back in steps, from the full name to the short name cut to size
 * or replaced by a checksum, and finally to a generated unique name. Attributes are looked up by
 * language in a similar chain, from the language asked for to "default" and then to the list
 * without language.
 */
#include "QuilMetaApi/docattr/mDocument.h"

#include <atomic>
#include <ctime>
#include <string>

#include "QuilMetaApi/metaCrc.h"
#include "QuilMetaApi/metaObjValue.h"

mzComStringC mDocumentC::getName(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("NAME")), false).get(state);
}

void mDocumentC::setName(const mzComStringC& name) const {
  metaObjStrC(getSafeAttr(mzComStringC("NAME")), false).set(name);
}

mDocumentCreationOptionsC mDocumentC::getCreationOptions() const {
  return mDocumentCreationOptionsC(getSafeAttr(mDocumentCreationOptionsC::getClassKey()), false);
}

mzComStringC mDocumentC::getMIdent(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("MIDENT")), false).get(state);
}

mzComStringC mDocumentC::getShortName(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("SHORTNAME")), false).get(state);
}

mzComStringC mDocumentC::getGenericName(int32_t maxLength) const {
  const mzComStringC name = getName(ATTRVALUEREF);
  // A name of exactly maxLength characters is still kept: with 8, a name of 8 passes and one of 9
  // goes on to the short name.
  if (name.isEmpty() || (maxLength != -1 && name.length() > maxLength)) return getShortGenericName(maxLength);
  return name;
}

mzComStringC mDocumentC::getShortGenericName(int32_t maxLength) const {
  const mzComStringC shortName = getShortName();
  return shortName.isEmpty() ? makeUniqueName() : makeValidName(shortName, maxLength);
}

mzComStringC makeValidName(const mzComStringC& text, int32_t maxLength) {
  // The test is strict, unlike the one in getGenericName: with maxLength 8, a text of 7 characters
  // is returned unchanged and one of 8 is not.
  if (maxLength != -1 && text.length() < maxLength) return text;
  mzComStringC kept = text;
  // Running from the end keeps the index valid, since a removal shifts just the characters already
  // checked.
  for (int32_t i = kept.length() - 1; i >= 0; --i) {
    const mzComCharC c = static_cast<const mzComStringC&>(kept).at(i);
    if (!c.isLetter() && !c.isDigit()) kept.remove(i, 1);
  }
  // With maxLength 32, a text of 40 characters of which 28 are letters or digits gives those 28.
  // If 9 remain, the checksum name is used, and so it is for any maxLength of 10 or less, where no
  // length fits both bounds.
  if (maxLength != -1 && kept.length() >= 10 && kept.length() < maxLength) return kept;
  // The checksum covers the original text, not the stripped one, so characters removed above still
  // influence the name. A checksum of 12345 gives "ZKT_0000012345".
  const std::string bytes = text.toThirdForm();
  const uint32_t crc = metaCrc32(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return mzComStringC("ZKT_%1").arg(static_cast<int32_t>(crc), 10, 10, mzComCharC('0'));
}

mzComStringC makeUniqueName() {
  // Atomic, so that names made on several threads at once stay distinct.
  static std::atomic<uint64_t> counter{0};
  // fetch_add returns the value before the addition, hence the + 1. Relaxed order is enough
  // because the counter guards no other data.
  const uint64_t number = counter.fetch_add(1, std::memory_order_relaxed) + 1;
  const std::string name =
      "ZKT_" + std::to_string(number) + "_" + std::to_string(static_cast<int64_t>(std::time(nullptr)));
  return mzComStringC(name.c_str());
}

mzComStringC mDocumentAttrC::getClassificationInfo(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("CLASSIFICATIONINFO")), false).get(state);
}

mzComStringC mDocumentAttrC::getCompany(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("COMPANY")), false).get(state);
}

mDocumentNamePrefixC mDocumentAttrC::getDocNamePrefix() const {
  return mDocumentNamePrefixC(getSafeAttr(mDocumentNamePrefixC::getClassKey()), false);
}

mExtAttrListC mDocumentAttrC::getExtAttrList() const {
  return mExtAttrListC(getSafeAttr(mExtAttrListC::getClassKey()), false);
}

mExtAttrLanguageListC mDocumentAttrC::getExtLangAttrList() const {
  return mExtAttrLanguageListC(getSafeAttr(mExtAttrLanguageListC::getClassKey()), false);
}

namespace {

const mzComStringC& defaultLanguage() {
  static const mzComStringC language("default");
  return language;
}

}  // namespace

mExtAttrListC mDocumentAttrC::getLanguageAttrList(const mzComStringC& language, int32_t useDefault) const {
  const mExtAttrLanguageListC languages = getExtLangAttrList();
  const mExtAttrLanguagePairC pair = languages.findPairByLanguage(language);
  // A language that has a pair ends the search here, even if its list is empty; getLanguageAttr
  // instead goes on when the attribute is not in the list.
  if (pair.isValidObj()) return pair.getValue();
  if (!useDefault) return mExtAttrListC();
  const mExtAttrLanguagePairC fallback = languages.findPairByLanguage(defaultLanguage());
  return fallback.isValidObj() ? fallback.getValue() : getExtAttrList();
}

// The fallback works for each attribute: if the list of the language has a title but no author,
// the title comes from it and the author from "default" or the list without language.
mExtAttrBaseC mDocumentAttrC::getLanguageAttr(const mzComStringC& language, const mzComStringC& name,
                                              int32_t useDefault) const {
  const mExtAttrLanguageListC languages = getExtLangAttrList();
  const mExtAttrLanguagePairC pair = languages.findPairByLanguage(language);
  if (pair.isValidObj()) {
    const mExtAttrBaseC hit = pair.getValue().getExtAttr(name);
    if (hit.isValidObj()) return hit;
  }
  if (!useDefault) return mExtAttrBaseC();
  const mExtAttrLanguagePairC fallback = languages.findPairByLanguage(defaultLanguage());
  if (fallback.isValidObj()) {
    const mExtAttrBaseC hit = fallback.getValue().getExtAttr(name);
    if (hit.isValidObj()) return hit;
  }
  // The last step returns whatever the search gives, so a view without node means that no list had
  // the name.
  return getExtAttrList().getExtAttr(name);
}

double mDocumentPrefsC::getUnitBase(attrStateE& state) const {
  return metaObjDoubleC(getSafeAttr(mzComStringC("UNITBASE")), false).get(state);
}

void mDocumentPrefsC::setUnitBase(double unit) const {
  // The factor is stored as passed; lengths already in the document are not converted.
  metaObjDoubleC(getSafeAttr(mzComStringC("UNITBASE")), false).set(unit);
}
