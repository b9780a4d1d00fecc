// Creation options of a document ("CREAOPTS"): how a CAD link or generator is to create it. A list
// of settings ("CREAOPTSETS" of "CREAOPTSET"), each with a name "KEY", a text value "VAL" and a
// map ("CREAOPTATTRMAP") from keys to extended attribute lists.
//
// Setting names are stored and looked up in the string service's normalised form, so two names
// with the same normalised form ("DocOnSave", "docOnSave") name one setting.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mExtAttr.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

class mDocumentCreationOptionAttrMapKeyC : public metaViewT<mDocumentCreationOptionAttrMapKeyC, metaObjStrC> {
 public:
  static constexpr const char* classKey = "CREAOPTATTRMAPKEY";
  using metaViewT::metaViewT;
};

using mDocumentCreationOptionAttrPairC =
    metaObjDictPairTemplateC<mDocumentCreationOptionAttrMapKeyC, mExtAttrListC>;

class mDocumentCreationOptionAttrMapC
    : public metaViewT<mDocumentCreationOptionAttrMapC,
                       metaObjDictTemplateC<mDocumentCreationOptionAttrMapKeyC, mExtAttrListC>> {
 public:
  static constexpr const char* classKey = "CREAOPTATTRMAP";
  using metaViewT::metaViewT;

  // The key of one pair of the map: its "CREAOPTATTRMAPKEY" child, created when missing.
  mDocumentCreationOptionAttrMapKeyC pairKey(const mDocumentCreationOptionAttrPairC& pair) const {
    return pair.getKey();
  }
};

class mDocumentCreationOptionSettingC : public metaViewT<mDocumentCreationOptionSettingC, metaObjectC> {
 public:
  static constexpr const char* classKey = "CREAOPTSET";
  using metaViewT::metaViewT;

  // A view on a new detached "CREAOPTSET" element, owning it when owns is set.
  static mDocumentCreationOptionSettingC create(bool owns);
  // The node is a key node named "CREAOPTSET".

  // "KEY", the normalised name; setKey normalises the name it writes.
  mzComStringC getKey(attrStateE& state = ATTRVALUEREF) const;
  void setKey(const mzComStringC& name) const;
  // "VAL".
  mzComStringC getVal(attrStateE& state = ATTRVALUEREF) const;
  // "VAL" unless it is empty (or missing), else the default.
  mzComStringC getValOr(const mzComStringC& defaultValue) const;
  // "VAL" as an integer (the string service's conversion, unchecked) unless it is empty, else
  // the default.
  int32_t getValueAsInt(int32_t defaultValue) const;
  // "VAL" converted to an integer by the string service (0 for an empty or missing value).
  int32_t getValueInt() const { return getVal().toInt(); }
  // The names the project-shell callers use for getVal and getValOr.
  mzComStringC getValueString(attrStateE& state = ATTRVALUEREF) const { return getVal(state); }
  mzComStringC getValueString(const mzComStringC& defaultValue) const { return getValOr(defaultValue); }
  // "CREAOPTATTRMAP", created when missing.
  mDocumentCreationOptionAttrMapC getAttrMap() const;
  // The "EXTATTRLIST" of the map's first "PAIR", each created when missing.
  mExtAttrListC getFirstAttrList() const;
};

class mDocumentCreationOptionSettingsC
    : public metaViewT<mDocumentCreationOptionSettingsC,
                       metaObjKeyContainerTemplateC<mDocumentCreationOptionSettingC>> {
 public:
  static constexpr const char* classKey = "CREAOPTSETS";
  using metaViewT::metaViewT;

  // The first setting whose "KEY" is the normalised name; when there is none and create is not
  // 0 a new one with that "KEY" at the end, else a view without node.
  mDocumentCreationOptionSettingC getSetting(const mzComStringC& name, int32_t create) const;
  // The "KEY" of every setting that begins with the normalised prefix, in document order.
  pageMemC<mzComStringC, 8> getKeysWithPrefix(const mzComStringC& prefix) const;
};

class mDocumentCreationOptionsC : public metaViewT<mDocumentCreationOptionsC, metaObjectC> {
 public:
  static constexpr const char* classKey = "CREAOPTS";
  using metaViewT::metaViewT;
  mDocumentCreationOptionsC() = default;
  // Another view of a "CREAOPTS" node, with its ownership kept.
  explicit mDocumentCreationOptionsC(const metaObjectVirtualDataBaseC& other) : metaViewT(other, -1) {}

  // "CREAOPTSETS", created when missing (also by getSetting without create).
  mDocumentCreationOptionSettingsC getSettings() const;
  mDocumentCreationOptionSettingC getSetting(const mzComStringC& name, int32_t create) const {
    return getSettings().getSetting(name, create);
  }
  // "CREAOPTATTRMAP" of these options (property-set name to attribute list), created when missing.
  mDocumentCreationOptionAttrMapC getAttrMap() const;
  // The name the project-shell callers use for mDocumentC::getCreationOptions: the "CREAOPTS" of
  // the neutral document, created when missing; the view borrows.
  static mDocumentCreationOptionsC getCreationOptions(const metaObjectVirtualDataBaseC& document);
  // The "VAL" of the setting of that name in the creation options of the document node; "" when
  // the node, its options, the setting or its value are missing. Nothing is created.
  static mzComStringC findSettingValue(metaTreePtrT document, const mzComStringC& name);
};
