// The classification data of a document: per classification system ("DOCCLASSIFYINFO", with
// "NAME") the classes the document belongs to ("DOCCLASSIFYIDLIST" of "DOCCLASSIFYIDINFO", each
// with "CLASSID", the parent classes "DOCCLASSPARENTLST" and its variables), per class the
// variables ("DOCCLASSIFYVARLIST" of "DOCCLASSIFYVARINFO": "VARID", "VARNAME", "VALUE"). The
// attribute block holds the whole as one text ("CLASSIFICATIONINFO"); parsed, its element is
// viewed as mDocClassifyListC.
//
// Names, ids and values compare with regard to case; lookups take the first match in list order.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

// One classification variable.
class mDocClassifyVarInfoC : public metaViewT<mDocClassifyVarInfoC, metaObjectC> {
 public:
  static constexpr const char* classKey = "DOCCLASSIFYVARINFO";
  using metaViewT::metaViewT;
  static mzComStringC keyVarId() { return mzComStringC("VARID"); }
  static mzComStringC keyVarName() { return mzComStringC("VARNAME"); }
  // The node is a key node named "DOCCLASSIFYVARINFO".

  mzComStringC getVarId(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getVarName(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getValue(attrStateE& state = ATTRVALUEREF) const;
};

class mDocClassifyVarListC
    : public metaViewT<mDocClassifyVarListC, metaObjKeyContainerTemplateC<mDocClassifyVarInfoC>> {
 public:
  static constexpr const char* classKey = "DOCCLASSIFYVARLIST";
  using metaViewT::metaViewT;
};

// The class ids of a class's parent classes.
class mDocClassifyIdInfoParentListC
    : public metaViewT<mDocClassifyIdInfoParentListC, metaObjListStrContainerC> {
 public:
  static constexpr const char* classKey = "DOCCLASSPARENTLST";
  using metaViewT::metaViewT;
};

// One class of a classification.
class mDocClassifyIdInfoC : public metaViewT<mDocClassifyIdInfoC, metaObjectC> {
 public:
  static constexpr const char* classKey = "DOCCLASSIFYIDINFO";
  using metaViewT::metaViewT;

  // "CLASSID" / "INSTID": the class and the instance this record identifies.
  mzComStringC getClassId(attrStateE& state) const {
    return metaObjStrC(getSafeAttr(mzComStringC("CLASSID")), false).get(state);
  }
  mzComStringC getInstId(attrStateE& state) const {
    return metaObjStrC(getSafeAttr(mzComStringC("INSTID")), false).get(state);
  }
  // "CLASSID" is the id, or the parent list holds it.
  bool isOfClass(const mzComStringC& classId) const;
  // "DOCCLASSPARENTLST" and "DOCCLASSIFYVARLIST", created when missing.
  mDocClassifyIdInfoParentListC getParentList() const;
  mDocClassifyVarListC getClassVarList() const;

  // The first variable whose "VARNAME" is the name; a view without node when none is.
  mDocClassifyVarInfoC getVarByName(const mzComStringC& name) const;
  // The "VALUE" of the first variable whose "VARNAME", "VARID" or child element attributeKey
  // holds the given text; defaultValue when there is no such variable.
  mzComStringC getVarValue(const mzComStringC& name, const mzComStringC& defaultValue) const;
  mzComStringC getVarValueById(const mzComStringC& varId, const mzComStringC& defaultValue) const;
  mzComStringC getVarValueByAttr(const mzComStringC& attributeKey, const mzComStringC& attributeValue,
                                 const mzComStringC& defaultValue) const;
};

class mDocClassifyIdListC
    : public metaViewT<mDocClassifyIdListC, metaObjKeyContainerTemplateC<mDocClassifyIdInfoC>> {
 public:
  static constexpr const char* classKey = "DOCCLASSIFYIDLIST";
  using metaViewT::metaViewT;
};

// Several classes, in list order.
using mDocClassifyIdInfoListT = pageMemC<mDocClassifyIdInfoC, 8>;

// One classification system.
class mDocClassifyInfoC : public metaViewT<mDocClassifyInfoC, metaObjectC> {
 public:
  static constexpr const char* classKey = "DOCCLASSIFYINFO";
  using metaViewT::metaViewT;

  mzComStringC getName(attrStateE& state = ATTRVALUEREF) const;
  // "DOCCLASSIFYIDLIST", created when missing.
  mDocClassifyIdListC getClassIdList() const;
  // Every class that is of the class id (mDocClassifyIdInfoC::isOfClass), in list order.
  mDocClassifyIdInfoListT getClassesByClassId(const mzComStringC& classId) const;
  // Entry index of getClassesByClassId; a view without node when there are not that many.
  mDocClassifyIdInfoC getClassByClassId(const mzComStringC& classId, int32_t index) const;
  // The first class of the class id whose variable found by attributeKey and attributeValue has
  // the "VALUE" expected; a view without node when none has.
  mDocClassifyIdInfoC findClassByVar(const mzComStringC& classId, const mzComStringC& attributeKey,
                                     const mzComStringC& attributeValue, const mzComStringC& expected) const;
};

// The parsed classification text: its element's "DOCCLASSIFYINFO" children.
class mDocClassifyListC
    : public metaViewT<mDocClassifyListC, metaObjKeyContainerTemplateC<mDocClassifyInfoC>> {
 public:
  using metaViewT::metaViewT;

  // The first classification whose "NAME" is the name; a view without node when none is.
  mDocClassifyInfoC getClassificationByName(const mzComStringC& name) const;
  // The exact physical properties of a catalog part: of the classification "zkt", the first child
  // of its element "ZKTPHYPROP" when that is a "DOCCLASSIFYIDINFO" (its variables "ZKTVOLUMEEXACT",
  // "ZKTMASSEXACT", "ZKTDENSITY", found by "VARNAME"); a view without node otherwise.
  mDocClassifyIdInfoC getExactPhysicalProperties() const;
};
