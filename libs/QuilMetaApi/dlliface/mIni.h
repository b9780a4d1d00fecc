// The ini model: sections ("SECTION" with "NAME" and "ENTRY" children) and entries ("ENTRY" with
// "KEY" and "TEXT"), for example the "ENTRIES" of a conversion's custom data. Several entries may
// carry one key and several sections one name: lookups compare without regard to case and take
// the last match in document order.
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"

class mIniBaseC : public metaViewT<mIniBaseC, metaObjectC> {
 public:
  using metaViewT::metaViewT;
};

class mIniEntryC : public metaViewT<mIniEntryC, mIniBaseC> {
 public:
  static constexpr const char* classKey = "ENTRY";
  using metaViewT::metaViewT;

  // "KEY" and "TEXT", appended empty when missing.
  mzComStringC getKey(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getText(attrStateE& state = ATTRVALUEREF) const;
  // The node is an "ENTRY" element.
};

class mIniSectionC : public metaViewT<mIniSectionC, mIniBaseC> {
 public:
  static constexpr const char* classKey = "SECTION";
  using metaViewT::metaViewT;

  // "NAME", appended empty when missing.
  mzComStringC getName(attrStateE& state = ATTRVALUEREF) const;
};

class mIniEntriesC : public metaViewT<mIniEntriesC, metaObjKeyContainerTemplateC<mIniEntryC>> {
 public:
  using metaViewT::metaViewT;

  // The last entry with that key; a view without node when none.
  mIniEntryC getEntry(const mzComStringC& key) const;
  // Its "TEXT" (an empty one too) and found; "" and not found when there is no such entry.
  mzComStringC getEntryText(const mzComStringC& key, attrStateE& state = ATTRVALUEREF) const;
  // Its "TEXT" (an empty one too), or the default when there is no such entry.
  mzComStringC getEntryTextDef(const mzComStringC& key, const mzComStringC& defaultText) const;
};

class mIniSectionsC : public metaViewT<mIniSectionsC, metaObjKeyContainerTemplateC<mIniSectionC>> {
 public:
  using metaViewT::metaViewT;

  // The last section with that name; a view without node when none.
  mIniSectionC getSection(const mzComStringC& name) const;
};
