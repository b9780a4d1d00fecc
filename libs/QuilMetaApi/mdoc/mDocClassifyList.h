// The keyed lists of the classification data of a document: variables ("DOCCLASSIFYVARLIST" of
// "DOCCLASSIFYVARINFO" entries) and classes ("DOCCLASSIFYIDLIST" of "DOCCLASSIFYIDINFO" entries).
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjValue.h"

// One classification variable.
class mDocClassifyVarInfoC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  mDocClassifyVarInfoC() = default;
  static mzComStringC getClassKey() { return mzComStringC("DOCCLASSIFYVARINFO"); }
};

// One class of a classification.
class mDocClassifyIdInfoC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  mDocClassifyIdInfoC() = default;
  static mzComStringC getClassKey() { return mzComStringC("DOCCLASSIFYIDINFO"); }

  // "CLASSID" / "INSTID": the class and the instance this record identifies.
  mzComStringC getClassId(attrStateE& state) const {
    return metaObjStrC(getSafeAttr(mzComStringC("CLASSID")), false).get(state);
  }
  mzComStringC getInstId(attrStateE& state) const {
    return metaObjStrC(getSafeAttr(mzComStringC("INSTID")), false).get(state);
  }
};

class mDocClassifyVarListC : public metaObjKeyContainerTemplateC<mDocClassifyVarInfoC> {
 public:
  using metaObjKeyContainerTemplateC::metaObjKeyContainerTemplateC;
  mDocClassifyVarListC() = default;
  static mzComStringC getClassKey() { return mzComStringC("DOCCLASSIFYVARLIST"); }
};

class mDocClassifyIdListC : public metaObjKeyContainerTemplateC<mDocClassifyIdInfoC> {
 public:
  using metaObjKeyContainerTemplateC::metaObjKeyContainerTemplateC;
  mDocClassifyIdListC() = default;
  static mzComStringC getClassKey() { return mzComStringC("DOCCLASSIFYIDLIST"); }
};
