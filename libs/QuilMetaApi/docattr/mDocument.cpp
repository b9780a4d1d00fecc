#include "QuilMetaApi/docattr/mDocument.h"

#include "QuilMetaApi/metaObjValue.h"

mzComStringC mDocumentC::getName(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("NAME")), false).get(state);
}

mzComStringC mDocumentC::getMIdent(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("MIDENT")), false).get(state);
}

mzComStringC mDocumentAttrC::getClassificationInfo(attrStateE& state) const {
  return metaObjStrC(getSafeAttr(mzComStringC("CLASSIFICATIONINFO")), false).get(state);
}

mDocumentNamePrefixC mDocumentAttrC::getDocNamePrefix() const {
  return mDocumentNamePrefixC(getSafeAttr(mDocumentNamePrefixC::getClassKey()), false);
}

double mDocumentPrefsC::getUnitBase(attrStateE& state) const {
  return metaObjDoubleC(getSafeAttr(mzComStringC("UNITBASE")), false).get(state);
}

void mDocumentPrefsC::setUnitBase(double unit) const {
  metaObjDoubleC(getSafeAttr(mzComStringC("UNITBASE")), false).set(unit);
}
