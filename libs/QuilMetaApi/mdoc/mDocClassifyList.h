// The keyed lists of the classification data of a document: variables ("DOCCLASSIFYVARLIST" of
// "DOCCLASSIFYVARINFO" entries) and classes ("DOCCLASSIFYIDLIST" of "DOCCLASSIFYIDINFO" entries).
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObjContainer.h"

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
