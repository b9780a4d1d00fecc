// Document-independent blocks of the neutral documents: the document base (name and
// identification), the attribute block with its name prefixes and classification text, and the
// preference block with the length unit. The 3D, 2D and mesh documents derive from them and reach
// the same node through the shared virtual node base. Accessors create a missing element, empty,
// and report the getter state as every view does.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObject.h"

class mDocumentC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  mDocumentC() = default;
  ~mDocumentC() override = default;

  // "NAME", the document's name.
  mzComStringC getName(attrStateE& state) const;
  // "MIDENT", the part identification text.
  mzComStringC getMIdent(attrStateE& state) const;
};

// "DOCNAMEPRE": the name prefixes of a document, a list of strings read in list order.
class mDocumentNamePrefixC : public metaObjListStrContainerC {
 public:
  using metaObjListStrContainerC::metaObjListStrContainerC;
  mDocumentNamePrefixC() = default;
  static mzComStringC getClassKey() { return mzComStringC("DOCNAMEPRE"); }
};

class mDocumentAttrC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  mDocumentAttrC() = default;
  ~mDocumentAttrC() override = default;

  // "CLASSIFICATIONINFO", the classification record in text form.
  mzComStringC getClassificationInfo(attrStateE& state) const;
  // The child "DOCNAMEPRE", created when missing.
  mDocumentNamePrefixC getDocNamePrefix() const;
};

class mDocumentPrefsC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  mDocumentPrefsC() = default;
  ~mDocumentPrefsC() override = default;

  // "UNITBASE", the length unit factor; 0.0 and state 0 when it holds no number.
  double getUnitBase(attrStateE& state) const;
  void setUnitBase(double unit) const;
};
