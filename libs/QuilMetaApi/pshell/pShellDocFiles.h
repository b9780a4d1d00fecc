// The file lists of a project shell document: lists of strings, one file name (or view name) per
// string node.
#pragma once

#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"

// The strings of a file list, in order.
using pShellStringListT = pageMemC<mzComStringC, 8>;

// Files the document uses.
class pShellDocUsedFilesC : public metaViewT<pShellDocUsedFilesC, metaObjListStrContainerC> {
 public:
  static constexpr const char* classKey = "USEDFILES";
  using metaViewT::metaViewT;
};

// Files check-out is to provide.
class pShellDocWantFilesC : public metaViewT<pShellDocWantFilesC, metaObjListStrContainerC> {
 public:
  static constexpr const char* classKey = "WANTFILES";
  using metaViewT::metaViewT;

  // The text of the entry at the 0-based index; defaultValue past the end or where the entry holds
  // no text.
  mzComStringC getItem(int32_t index, const mzComStringC& defaultValue) const {
    bool found = false;
    const mzComStringC text = getStrItem(index, found);
    return found ? text : defaultValue;
  }
};

class pShellDocBitmapsFilesC : public metaViewT<pShellDocBitmapsFilesC, metaObjListStrContainerC> {
 public:
  static constexpr const char* classKey = "BITMAPS";
  using metaViewT::metaViewT;
};

class pShellDocViewNamesC : public metaViewT<pShellDocViewNamesC, metaObjListStrContainerC> {
 public:
  static constexpr const char* classKey = "VIEWNAMES";
  using metaViewT::metaViewT;
};
