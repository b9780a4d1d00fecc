// Detail levels of a part ("PARTLOD": named entries, each with the names of the features it leaves
// out) and part expressions ("PARTEXPR": references to objects of the model with an expression and
// the variables the object depends on). Accessors find their child and create it, empty, when it is
// missing; getGeomRepContent only looks.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjectRef.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

class m3dPartDetailLevelEntriesC;
class m3dPartDetailLevelEntryC;
class m3dPartDetailLevelExcludeFeatureListC;
class m3dPartEpxrRefDependVarsC;
class m3dPartExprRefsC;

class m3dPartDetailLevelC : public metaViewT<m3dPartDetailLevelC, m3dBaseObjC> {
 public:
  static constexpr const char* classKey = "PARTLOD";
  using metaViewT::metaViewT;

  // "PARTLODENTS".
  m3dPartDetailLevelEntriesC getEntries() const;
  // The first entry whose "NAME" is name exactly; a view without node when none is.
  m3dPartDetailLevelEntryC findEntry(const mzComStringC& name) const;
  // The "NAME" of every entry, in order; empty when memory runs out.
  pageMemC<mzComStringC, 8> getEntryNames() const;
  // In every entry's exclude list, the last item equal to oldName is replaced by newNames, in
  // their order (none: the item is removed); lists without it stay as they are. True; false, with
  // every list as it was, when memory runs out.
  bool replaceExcludedFeature(const mzComStringC& oldName, const pageMemC<mzComStringC, 8>& newNames) const;
};

class m3dPartDetailLevelEntryC : public metaViewT<m3dPartDetailLevelEntryC, m3dBaseObjC> {
 public:
  static constexpr const char* classKey = "PARTLODENT";
  using metaViewT::metaViewT;

  mzComStringC getName(attrStateE& state = ATTRVALUEREF) const;
  // "PARTLODEXCFEATLST".
  m3dPartDetailLevelExcludeFeatureListC getExcludeFeatureList() const;
  // Every "GEOMREPCONTENT" child removed, then one new "GEOMREPCONTENT" holding node: node itself
  // when owns (the entry takes it over), else a copy of it (the caller keeps node).
  void setGeomRepContent(metaTreePtrT node, bool owns) const;
  // The first child of the first "GEOMREPCONTENT"; null without one. Creates nothing.
  metaTreePtrT getGeomRepContent() const;
};

class m3dPartDetailLevelEntriesC
    : public metaViewT<m3dPartDetailLevelEntriesC, metaObjKeyContainerTemplateC<m3dPartDetailLevelEntryC>> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "PARTLODENTS";
  using metaViewT::metaViewT;

  // The "PARTLODENT" children: their number and the index-th (a view without node past the end).
  int32_t getEntryCount() const { return countItems(); }
  m3dPartDetailLevelEntryC getEntry(int32_t index) const { return getItem(index); }
};

// The names of the features a detail level leaves out.
class m3dPartDetailLevelExcludeFeatureListC
    : public metaViewT<m3dPartDetailLevelExcludeFeatureListC, metaObjListStrContainerC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "PARTLODEXCFEATLST";
  using metaViewT::metaViewT;
};

class m3dPartExprC : public metaViewT<m3dPartExprC, m3dBaseObjC> {
 public:
  static constexpr const char* classKey = "PARTEXPR";
  using metaViewT::metaViewT;

  // "PARTEXPRREFS".
  m3dPartExprRefsC getRefs() const;
};

class m3dPartExprRefC : public metaViewT<m3dPartExprRefC, m3dBaseObjC> {
 public:
  static constexpr const char* classKey = "PARTEXPRREF";
  using metaViewT::metaViewT;

  // "MOREF", the reference to the object the entry is about.
  metaObjectRefC getTargetRef() const;
  // "EXPR"; "" and state 0 when it holds no string (created empty when missing).
  mzComStringC getExpression(attrStateE& state = ATTRVALUEREF) const;
  // The name the CAD builders use for getExpression.
  mzComStringC getExpr(attrStateE& state = ATTRVALUEREF) const { return getExpression(state); }
  // "PARTEXPRREFDEP".
  m3dPartEpxrRefDependVarsC getDependVars() const;
};

class m3dPartExprRefsC
    : public metaViewT<m3dPartExprRefsC, metaObjKeyContainerTemplateC<m3dPartExprRefC>, m3dBaseObjC> {
 public:
  static constexpr const char* classKey = "PARTEXPRREFS";
  using metaViewT::metaViewT;

  // The "PARTEXPRREF" children: their number and the index-th (a view without node past the end).
  int32_t getRefCount() const { return countItems(); }
  m3dPartExprRefC getRef(int32_t index) const { return getItem(index); }
  // The first entry whose "MOREF" resolves (within this tree) to node itself; a view without node
  // when none does or node is null.
  m3dPartExprRefC findRefByTarget(metaTreePtrT node) const;
  // The names the CAD builders use for getRefCount and findRefByTarget.
  int32_t countRefs() const { return getRefCount(); }
  void findRefFor(m3dPartExprRefC& ref, metaTreePtrT node) const { ref = findRefByTarget(node); }
};

class m3dPartEpxrRefDependVarsC : public metaViewT<m3dPartEpxrRefDependVarsC, metaObjListStrContainerC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "PARTEXPRREFDEP";
  using metaViewT::metaViewT;
};
