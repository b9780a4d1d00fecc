// Document-independent blocks of the neutral documents: the document base (name, short name,
// identification and the names generated from them), the attribute block with its name prefixes,
// classification text and extended attributes, and the preference block with the length unit. The 3D, 2D and
// mesh documents derive from them and reach the same node through the shared virtual node base. Accessors
// create a missing element, empty, and report the getter state as every view does.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/docattr/mExtAttr.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaView.h"

class mDocumentC : public metaViewT<mDocumentC, metaObjectC> {
 public:
  using metaViewT::metaViewT;
  ~mDocumentC() override = default;

  // "NAME", the document's name.
  mzComStringC getName(attrStateE& state) const;
  void setName(const mzComStringC& name) const;
  // "MIDENT", the part identification text.
  mzComStringC getMIdent(attrStateE& state) const;
  // "SHORTNAME".
  mzComStringC getShortName(attrStateE& state = ATTRVALUEREF) const;

  // The name for files and display: "NAME", unless it is empty or longer than maxLength (-1: no
  // maximum); then getShortGenericName.
  mzComStringC getGenericName(int32_t maxLength = -1) const;
  // makeValidName of "SHORTNAME" with maxLength, or makeUniqueName when it is empty.
  mzComStringC getShortGenericName(int32_t maxLength = -1) const;
  // The name the CAD builders use for getShortGenericName.
  mzComStringC getCadShortName(int32_t maxLength) const { return getShortGenericName(maxLength); }
  // "CREAOPTS", the document's creation options, created when missing; the view borrows.
  mDocumentCreationOptionsC getCreationOptions() const;
};

// The text when it is shorter than maxLength (-1: never); else the text without the characters
// that are neither letters nor digits when that leaves at least 10 and fewer than maxLength
// characters; else "ZKT_" and the CRC-32 of the text's UTF-8 bytes as a signed decimal in a field
// of 10 filled with "0".
mzComStringC makeValidName(const mzComStringC& text, int32_t maxLength);
// The name the CAD links use for makeValidName (the checksum stays signed).
inline mzComStringC metaMakeShortName(const mzComStringC& name, int32_t limit) {
  return makeValidName(name, limit);
}
// "ZKT_" + a process-wide counter (the first name has 1) + "_" + the time in seconds; distinct
// for calls from any number of threads.
mzComStringC makeUniqueName();

// "DOCNAMEPRE": the name prefixes of a document, a list of strings read in list order.
class mDocumentNamePrefixC : public metaViewT<mDocumentNamePrefixC, metaObjListStrContainerC> {
 public:
  static constexpr const char* classKey = "DOCNAMEPRE";
  using metaViewT::metaViewT;
};

class mDocumentAttrC : public metaViewT<mDocumentAttrC, metaObjectC> {
 public:
  using metaViewT::metaViewT;
  ~mDocumentAttrC() override = default;

  // "CLASSIFICATIONINFO", the classification record in text form.
  mzComStringC getClassificationInfo(attrStateE& state) const;
  // "COMPANY", the maker's company name.
  mzComStringC getCompany(attrStateE& state = ATTRVALUEREF) const;
  // The child "DOCNAMEPRE", created when missing.
  mDocumentNamePrefixC getDocNamePrefix() const;

  // "EXTATTRLIST" (the attributes of no language) and "EXTLANGATTR", created when missing.
  mExtAttrListC getExtAttrList() const;
  mExtAttrLanguageListC getExtLangAttrList() const;
  // The attribute list of the language; when it has none: with useDefault 0 a view without node,
  // otherwise the list of "default", or this block's own "EXTATTRLIST" when there is none either.
  mExtAttrListC getLanguageAttrList(const mzComStringC& language, int32_t useDefault) const;
  // The attribute of that name (without regard to case) in the language's list; when it is not
  // there: with useDefault 0 a view without node, otherwise the one in the list of "default",
  // else the one in this block's own "EXTATTRLIST" (a view without node when none).
  mExtAttrBaseC getLanguageAttr(const mzComStringC& language, const mzComStringC& name,
                                int32_t useDefault) const;
};

class mDocumentPrefsC : public metaViewT<mDocumentPrefsC, metaObjectC> {
 public:
  using metaViewT::metaViewT;
  ~mDocumentPrefsC() override = default;

  // "UNITBASE", the length unit factor; 0.0 and state 0 when it holds no number.
  double getUnitBase(attrStateE& state) const;
  void setUnitBase(double unit) const;
};
