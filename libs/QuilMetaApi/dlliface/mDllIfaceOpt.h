// The content of an option page: items ("OPTITEM"), types ("OPTTYPE"), groups ("OPTGROUP") and
// dependency records ("DEP"), and their lists. Fields are child elements holding one value; the
// getters append a missing field empty and report through state whether a value was there.
//
// An item's "TYP" is one of the nine option types ("int", "str", "dbl", "intsel", "strsel",
// "file", "bool", "compound", "dir", compared with regard to case) or the "ID" of a type of the
// same page. The text types "str", "strsel", "file" and "dir" keep a string in "VAL", the others
// a number. Selection choices are the value list "OPTCHOICES" of the item, or of the page type
// the item names; an item's dependency records are its list "OPTDEPS".
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaView.h"

// Fields items and types share.
class mDllIfaceOptBaseC : public metaViewT<mDllIfaceOptBaseC, metaObjectC> {
 public:
  using metaViewT::metaViewT;

  mzComStringC getId(attrStateE& state = ATTRVALUEREF) const;
  void setId(const mzComStringC& id) const;
  void setDesc(const mzComStringC& desc) const;
  mzComStringC getTyp(attrStateE& state = ATTRVALUEREF) const;
  void setTyp(const mzComStringC& typ) const;
  // Presence of "TYP"; appends nothing.
  bool hasTyp() const;
  // "TYP" present and exactly one of the nine type names; appends nothing.
  bool hasKnownType() const;
  // "TYP" present and exactly "str", "strsel", "file" or "dir"; appends nothing.
  bool isTextType() const;
  // The selection choices "OPTCHOICES", appended when missing: numbers for "intsel", strings for
  // "strsel".
  metaObjListContainerC getChoices() const;

  // Whether typ is one of the nine option type names (exact).
  static bool isKnownTypeName(const mzComStringC& typ);
};

// A list of dependency records; its items are all its children.
class mDllIfaceOptDepInfoListC;

class mDllIfaceOptItemC : public metaViewT<mDllIfaceOptItemC, mDllIfaceOptBaseC> {
 public:
  static constexpr const char* classKey = "OPTITEM";
  using metaViewT::metaViewT;

  mzComStringC getGroup(attrStateE& state = ATTRVALUEREF) const;
  void setGroup(const mzComStringC& group) const;
  // Presence of "VAL"; appends nothing.
  bool hasValue() const;
  // The number in "VAL"; 0 and not found when it is missing or no number.
  double getValue(attrStateE& state = ATTRVALUEREF) const;
  // A number into "VAL"; a text there stays.
  void setValue(double value) const;
  // The "VAL" element itself.
  metaObjDoubleC getValueElement() const;
  // The string in "VAL"; "" and not found when it is missing or no string.
  mzComStringC getTextValue(attrStateE& state = ATTRVALUEREF) const;
  // A string into "VAL"; a number there stays.
  void setTextValue(const mzComStringC& text) const;
  void setFnrq(double value) const;
  // The dependency records "OPTDEPS", appended when missing; each record's "ID" names an item
  // of the same page.
  mDllIfaceOptDepInfoListC getDepInfos() const;
};

class mDllIfaceOptTypeC : public metaViewT<mDllIfaceOptTypeC, mDllIfaceOptBaseC> {
 public:
  static constexpr const char* classKey = "OPTTYPE";
  using metaViewT::metaViewT;
};

class mDllIfaceOptGroupC : public metaViewT<mDllIfaceOptGroupC, metaObjectC> {
 public:
  static constexpr const char* classKey = "OPTGROUP";
  using metaViewT::metaViewT;

  mzComStringC getId(attrStateE& state = ATTRVALUEREF) const;
  void setId(const mzComStringC& id) const;
};

class mDllIfaceOptDepInfoC : public metaViewT<mDllIfaceOptDepInfoC, metaObjectC> {
 public:
  static constexpr const char* classKey = "DEP";
  using metaViewT::metaViewT;

  mzComStringC getId(attrStateE& state = ATTRVALUEREF) const;
  void setId(const mzComStringC& id) const;
  // All children replaced by copies of other's children; nothing when either has no node.
  void assignFrom(const mDllIfaceOptDepInfoC& other) const;
};

class mDllIfaceOptItemListC
    : public metaViewT<mDllIfaceOptItemListC, metaObjKeyContainerTemplateC<mDllIfaceOptItemC>> {
 public:
  static constexpr const char* classKey = "OPTITEMS";
  using metaViewT::metaViewT;
};

class mDllIfaceOptTypeListC
    : public metaViewT<mDllIfaceOptTypeListC, metaObjKeyContainerTemplateC<mDllIfaceOptTypeC>> {
 public:
  static constexpr const char* classKey = "OPTTYPES";
  using metaViewT::metaViewT;
};

class mDllIfaceOptGroupListC
    : public metaViewT<mDllIfaceOptGroupListC, metaObjKeyContainerTemplateC<mDllIfaceOptGroupC>> {
 public:
  static constexpr const char* classKey = "OPTGROUPS";
  using metaViewT::metaViewT;
};

// Record identifiers compare with regard to case; first match in document order.
class mDllIfaceOptDepInfoListC
    : public metaViewT<mDllIfaceOptDepInfoListC, metaObjListObjectCommonBaseTemplateC<mDllIfaceOptDepInfoC>> {
 public:
  static constexpr const char* classKey = "OPTDEPS";
  using metaViewT::metaViewT;

  // The first record whose "ID" equals id; a view without node when none.
  mDllIfaceOptDepInfoC findDep(const mzComStringC& id) const;
  bool hasDep(const mzComStringC& id) const;
  // The record with that "ID", appended as a "DEP" when missing.
  mDllIfaceOptDepInfoC addDep(const mzComStringC& id) const;
};
