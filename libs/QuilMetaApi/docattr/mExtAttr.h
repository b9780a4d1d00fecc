// Extended attributes: named values a neutral document carries beside its fixed elements. An
// attribute element ("EXTATTRSTR", "EXTATTRVAL", "EXTATTRVAR") holds "NAME" and "VALUE"; an
// attribute list ("EXTATTRLIST") holds attributes of any class in order; a language list
// ("EXTLANGATTR") maps language identifiers ("ATTRLANGIDENT", "default" for the fallback) to
// attribute lists through "PAIR" entries.
//
// getValueString of a plain mExtAttrBaseC view answers through the prototype registered for its
// element name in the attribute registry (metaRegistryExtAttrs), so any attribute can be read as
// text without knowing its class. That call re-points a shared prototype: one thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaView.h"

// The text of a double through the string service's number formatting (format 'g', 'e', 'f').
mzComStringC metaDoubleToString(double value, char format, int32_t precision);

class mExtAttrBaseC : public metaViewT<mExtAttrBaseC, metaObjectC> {
 public:
  using metaViewT::metaViewT;
  ~mExtAttrBaseC() override = default;

  static int32_t getClassNumber() { return 2; }

  mzComStringC getName(attrStateE& state = ATTRVALUEREF) const;
  void setName(const mzComStringC& name) const;
  // The "CUSTOM" text (empty when missing).
  mzComStringC getCustom(attrStateE& state = ATTRVALUEREF) const;
  // The value as text. The base answers what the prototype registered for the element name
  // answers, and an empty text when there is none.
  virtual mzComStringC getValueString() const;
};

class mExtAttrStrC : public metaViewT<mExtAttrStrC, mExtAttrBaseC> {
 public:
  static constexpr const char* classKey = "EXTATTRSTR";
  using metaViewT::metaViewT;

  static int32_t getClassNumber() { return 3; }
  // "VALUE" as a string.
  mzComStringC getValue(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getValueString() const override { return getValue(); }
};

class mExtAttrValC : public metaViewT<mExtAttrValC, mExtAttrBaseC> {
 public:
  static constexpr const char* classKey = "EXTATTRVAL";
  using metaViewT::metaViewT;

  static int32_t getClassNumber() { return 3; }
  // "VALUE" as a double, 0 when missing.
  double getValue(attrStateE& state = ATTRVALUEREF) const;
  // Format 'g' with 14 significant digits.
  mzComStringC getValueString() const override;
  // The text of the entry's "VAL" child unless it is empty or missing, else the default; the
  // entry is only read (a missing "VAL" is not added).
  mzComStringC getValOr(const mzComStringC& defaultValue) const;
};

class mExtAttrVarC : public metaViewT<mExtAttrVarC, mExtAttrBaseC> {
 public:
  static constexpr const char* classKey = "EXTATTRVAR";
  using metaViewT::metaViewT;

  static int32_t getClassNumber() { return 3; }
  mzComStringC getValue(attrStateE& state = ATTRVALUEREF) const;
  void setValue(const mzComStringC& value) const;
  mzComStringC getValueString() const override { return getValue(); }
};

class mExtAttrListC : public metaViewT<mExtAttrListC, metaObjListObjectCommonBaseTemplateC<mExtAttrBaseC>> {
 public:
  static constexpr const char* classKey = "EXTATTRLIST";
  using metaViewT::metaViewT;

  // The first child whose "NAME" equals name without regard to case (children are read as
  // attributes whatever their element name); a view without node when none does.
  mExtAttrBaseC getExtAttr(const mzComStringC& name) const;
  // A new empty child element of that name (for example "EXTATTRVAR") at the end.
  mExtAttrBaseC addNamedChild(const mzComStringC& elementName) const { return addItem(elementName); }
};

class mExtAttrLanguageIdentC : public metaViewT<mExtAttrLanguageIdentC, metaObjStrC> {
 public:
  static constexpr const char* classKey = "ATTRLANGIDENT";
  using metaViewT::metaViewT;

  // A view on a new detached "ATTRLANGIDENT" element, owning it when owns is set.
  static mExtAttrLanguageIdentC create(bool owns);
};

using mExtAttrLanguagePairC = metaObjDictPairTemplateC<mExtAttrLanguageIdentC, mExtAttrListC>;

class mExtAttrLanguageListC
    : public metaViewT<mExtAttrLanguageListC, metaObjDictTemplateC<mExtAttrLanguageIdentC, mExtAttrListC>> {
 public:
  static constexpr const char* classKey = "EXTLANGATTR";
  using metaViewT::metaViewT;

  // The first "PAIR" whose "ATTRLANGIDENT" equals the language (the store's tree equality, so
  // with regard to case); a view without node when none does.
  mExtAttrLanguagePairC findPairByLanguage(const mzComStringC& language) const;
};

// Identification texts of parts ("MIDENT"): an identification part, then, after a mark ("}," or a
// double quote and a comma followed by three characters of a length), an attribute part of groups
// "{name=value}" in which a backslash marks the next character.
//
// The position where the attribute part begins, within [0, length of the text].
int32_t findMIdentAttrStart(const mzComStringC& text);
// The text between "{M=" and the next "}" in the part before the attribute part; empty when
// either mark is missing.
mzComStringC getMIdentMValue(const mzComStringC& text);
// Appends an "EXTATTRVAR" for every group of the attribute part whose name the list does not
// hold yet; answers 0.
int32_t buildExtAttrFromMIdent(const mzComStringC& text, const mExtAttrListC& list);
