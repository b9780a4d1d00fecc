// The execution context of one conversion: the tree the host hands to convertMetaTree (also the
// job file of the generator programs). It names the output format ("NAME"), the input format
// ("INNAME"), how the input comes ("INMODE": 0 a file, else a tree), the version ("VERSION") and
// where file outputs go ("OUTPUTLOCATION"); "INPUTDATA" holds the input, "CUSTOMDATA" the options
// and ini entries, and the plug-in answers with "OUTPUTDATA" and "RESTEXT" (a failing conversion
// leaves its message there and returns nonzero).
//
// A plug-in wraps the node without owning it; the host owns the tree. The getters append missing
// fields empty, except getInputData.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mBaseDll.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/dlliface/mIni.h"
#include "QuilMetaApi/metaView.h"

// "CUSTOMDATA": "OPTIONS" with the pages and the user's values, "ENTRIES" with ini entries.
class mDllIfaceCustomDataC : public metaViewT<mDllIfaceCustomDataC, mBaseDllC> {
 public:
  static constexpr const char* classKey = "CUSTOMDATA";
  using metaViewT::metaViewT;

  // Each appended when missing; the views borrow.
  mDllIfaceOptionsC getOptions() const;
  mIniEntriesC getSectionEntries() const;
};

// "FILE": an input given as a file, "NAME" its path.
class mDllIfaceFileNameC : public metaViewT<mDllIfaceFileNameC, mBaseDllC> {
 public:
  static constexpr const char* classKey = "FILE";
  using metaViewT::metaViewT;

  mzComStringC getName(attrStateE& state = ATTRVALUEREF) const;
};

class mDllIfaceExecuteIOC : public metaViewT<mDllIfaceExecuteIOC, mBaseDllC> {
 public:
  using metaViewT::metaViewT;

  mzComStringC getName(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getInName(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getVersion(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getOutputLocation(attrStateE& state = ATTRVALUEREF) const;
  // "INMODE"; 0 when missing.
  int32_t getInMode(attrStateE& state = ATTRVALUEREF) const;
  // The content of "INPUTDATA" (a "FILE" for mode 0, else the input tree), a handle into the
  // context's tree; null when "INPUTDATA" is missing or empty. Appends nothing.
  metaTreePtrT getInputData() const;
  // Removes every "OUTPUTDATA" and appends one as the last child holding tree: a copy of the
  // tree (the node with its subtree) when copy is not 0, the caller keeping its tree; with copy 0
  // the node itself, detached from where it was, which then belongs to the context's tree.
  void setOutputData(metaTreePtrT tree, int32_t copy) const;
  // "CUSTOMDATA", appended when missing; the view borrows.
  mDllIfaceCustomDataC getCustomData() const;
  void setResponseText(const mzComStringC& text) const;
  mzComStringC getResponseText(attrStateE& state = ATTRVALUEREF) const;
};
